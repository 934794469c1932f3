// @vitest-environment jsdom
import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installTestStorageKey } from '../auth/testing';
import { installMemoryStorage } from '../stores/testing';
import { KeyProtectionNotice } from './KeyProtectionNotice';

beforeEach(() => installMemoryStorage());
afterEach(cleanup);

describe('KeyProtectionNotice', () => {
  it('tells the user once that an unprotected key file holds the sign-in', async () => {
    await installTestStorageKey(false);
    render(<KeyProtectionNotice />);
    expect((await screen.findByTestId('key-unprotected-notice')).textContent).toContain(
      'the system does not encrypt',
    );
    cleanup();
    render(<KeyProtectionNotice />);
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(screen.queryByTestId('key-unprotected-notice')).toBeNull();
  });

  it('stays silent for a key the system protects', async () => {
    await installTestStorageKey(true);
    render(<KeyProtectionNotice />);
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(screen.queryByTestId('key-unprotected-notice')).toBeNull();
  });
});
