let migration: Promise<void> | undefined;

/**
 * Moves settings from storage layouts of older releases, once per window. The desktop build never
 * had one, so there is nothing to move and it finishes at once.
 */
export function migrateLegacyStorageOnce(): Promise<void> {
  migration ??= Promise.resolve();
  return migration;
}
