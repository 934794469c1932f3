// @vitest-environment jsdom
import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { storageKey } from '../auth/protectedStorage';
import { installTestStorageKey } from '../auth/testing';
import { installMemoryStorage } from '../stores/testing';
import { KeyProtectionNotice } from './KeyProtectionNotice';

beforeEach(() => installMemoryStorage());

/** Resolves once the notice has read the key: its decision follows in the same turn. */
const keyLookedAt = () =>
  act(async () => {
    await storageKey();
  });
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
    await keyLookedAt();
    expect(screen.queryByTestId('key-unprotected-notice')).toBeNull();
  });

  it('stays silent for a key the system protects', async () => {
    await installTestStorageKey(true);
    render(<KeyProtectionNotice />);
    await keyLookedAt();
    expect(screen.queryByTestId('key-unprotected-notice')).toBeNull();
  });
});
