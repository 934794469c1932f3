type Cleanup = () => Promise<void> | void;

const cleanups = new Map<string, Cleanup>();

/**
 * Registers work that must finish before signing out (removing this device's push token while
 * the token still works). A later registration under the same key replaces the earlier one.
 */
export function addPreLogoutCleanup(key: string, operation: Cleanup): void {
  cleanups.set(key, operation);
}

/** Runs and awaits every registered operation, then forgets them; one failing stops none. */
export async function runPreLogoutCleanups(): Promise<void> {
  const pending = [...cleanups.entries()];
  cleanups.clear();
  await Promise.all(
    pending.map(async ([key, operation]) => {
      try {
        await operation();
      } catch (error) {
        console.warn('[Auth]', `Pre-logout operation "${key}" failed:`, error);
      }
    }),
  );
}
