import { configureStorageBackends } from './storageBackends';

/** An in-memory Storage; `failing` makes every access throw, as a full or locked storage does. */
export class MemoryStorage implements Storage {
  private readonly entries = new Map<string, string>();
  failing = false;
  maxChars = Infinity;

  get length(): number {
    this.check();
    return this.entries.size;
  }

  clear(): void {
    this.check();
    this.entries.clear();
  }

  getItem(key: string): string | null {
    this.check();
    return this.entries.get(key) ?? null;
  }

  key(index: number): string | null {
    this.check();
    return [...this.entries.keys()][index] ?? null;
  }

  removeItem(key: string): void {
    this.check();
    this.entries.delete(key);
  }

  setItem(key: string, value: string): void {
    this.check();
    if (value.length > this.maxChars) throw new DOMException('quota', 'QuotaExceededError');
    this.entries.set(key, String(value));
  }

  private check(): void {
    if (this.failing) throw new DOMException('storage unavailable', 'SecurityError');
  }
}

/** Fresh local and session storage plus a target for other windows' storage events. */
export function installMemoryStorage() {
  const local = new MemoryStorage();
  const session = new MemoryStorage();
  const events = new EventTarget();
  configureStorageBackends({ local, session, events });
  /** What another window's change of a local key delivers to this one. */
  const otherWindowChanged = (key: string | null, newValue: string | null) => {
    if (key === null) local.clear();
    else if (newValue === null) local.removeItem(key);
    else local.setItem(key, newValue);
    events.dispatchEvent(
      Object.assign(new Event('storage'), { key, newValue, storageArea: local }),
    );
  };
  return { local, session, events, otherWindowChanged };
}
