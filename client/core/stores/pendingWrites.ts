/**
 * Writes to storage that are still under way (sealing a value before it is stored, saving the
 * account after a sign-in). Quitting waits for them, within the shell's limit, so a window
 * closed right after a sign-in keeps it.
 */

const pending = new Set<Promise<unknown>>();

/** Registers a write under way; returns it unchanged. */
export function trackWrite<T>(write: Promise<T>): Promise<T> {
  pending.add(write);
  const forget = () => pending.delete(write);
  write.then(forget, forget);
  return write;
}

/** Resolves once every write tracked so far, and every one tracked while waiting, has settled. */
export async function writesSettled(): Promise<void> {
  while (pending.size > 0) await Promise.allSettled([...pending]);
}
