// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setSessionItem } from '../stores/directAccess';
import { FeatureFlagsStore } from '../stores/namedStores';
import { configureStorageBackends } from '../stores/storageBackends';
import { installMemoryStorage } from '../stores/testing';
import { ManagePreviewFeaturesDialog } from './ManagePreviewFeaturesDialog';

beforeEach(() => {
  installMemoryStorage();
  setSessionItem('session_currentUser', { id: 'u1', email: 'ana@nimbrel.test' });
});
afterEach(() => {
  cleanup();
  configureStorageBackends(undefined);
});

describe('ManagePreviewFeaturesDialog', () => {
  it('shows the dialog flags with their defaults and stores every box on "Update"', () => {
    const onClose = vi.fn();
    render(<ManagePreviewFeaturesDialog onClose={onClose} />);
    const boxes = screen.getAllByRole('checkbox') as HTMLInputElement[];
    // Automation is not offered in the dialog.
    expect(boxes.map((box) => [box.name, box.checked])).toEqual([
      ['EnableConnectors', true],
      ['EnableContentEditing', false],
      ['EnableDevMode', false],
      ['EnableLiveChat', false],
    ]);
    fireEvent.click(screen.getByText('Enable Live'));
    expect(FeatureFlagsStore.get()).toBeUndefined();
    fireEvent.click(screen.getByRole('button', { name: 'Update' }));
    expect(FeatureFlagsStore.get()).toEqual({
      EnableAutomation: false,
      EnableConnectors: true,
      EnableContentEditing: false,
      EnableDevMode: false,
      EnableLiveChat: true,
    });
    expect(onClose).toHaveBeenCalledOnce();
  });

  it('"Cancel" closes without storing', () => {
    const onClose = vi.fn();
    render(<ManagePreviewFeaturesDialog onClose={onClose} />);
    fireEvent.click(screen.getByText('Enable Dev Mode'));
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(FeatureFlagsStore.get()).toBeUndefined();
    expect(onClose).toHaveBeenCalledOnce();
  });
});
