import {
  onBackendsChanged,
  storageEventTarget,
  storageOf,
  type StorageChange,
} from './storageBackends';

/**
 * Change notification for stores. Writes in this window notify named channels; other windows'
 * changes to local keys arrive as storage events and are routed to the same listeners.
 */

type Listener = () => void;

const LOG_PREFIX = '[Storage]';
const USER_CHANNEL = 'user:';

const channels = new Map<string, Set<Listener>>();
const otherWindowListeners = new Map<string, Set<Listener>>();
let attachedTo: EventTarget | null = null;

export const localChannel = (key: string) => `local:${key}`;
export const sessionChannel = (key: string) => `session:${key}`;
export const userChannel = (key: string) => `${USER_CHANNEL}${key}`;

function addTo(map: Map<string, Set<Listener>>, name: string, listener: Listener): () => void {
  let set = map.get(name);
  if (!set) {
    set = new Set();
    map.set(name, set);
  }
  set.add(listener);
  return () => {
    set.delete(listener);
    if (set.size === 0 && map.get(name) === set) map.delete(name);
  };
}

function callEach(listeners: Iterable<Listener>): void {
  for (const listener of listeners) {
    try {
      listener();
    } catch (error) {
      console.error(LOG_PREFIX, 'A store listener failed:', error);
    }
  }
}

export function listen(names: readonly string[], listener: Listener): () => void {
  const removers = names.map((name) => addTo(channels, name, listener));
  return () => removers.forEach((remove) => remove());
}

/** Calls every listener of the named channels once, even when it listens to several of them. */
export function notify(names: readonly string[]): void {
  const listeners = new Set<Listener>();
  for (const name of names) channels.get(name)?.forEach((listener) => listeners.add(listener));
  callEach(listeners);
}

/** Per-user values change meaning when the current user does. */
export function notifyAllUserChannels(): void {
  notify([...channels.keys()].filter((name) => name.startsWith(USER_CHANNEL)));
}

function onStorageEvent(event: Event): void {
  const change = event as Event & StorageChange;
  const local = storageOf('local');
  if (change.storageArea && change.storageArea !== local) return;
  if (change.key === null) {
    callEach(new Set([...otherWindowListeners.values()].flatMap((set) => [...set])));
  } else {
    callEach([...(otherWindowListeners.get(change.key) ?? [])]);
  }
}

function attach(): void {
  const target = otherWindowListeners.size > 0 ? storageEventTarget() : null;
  if (target === attachedTo) return;
  attachedTo?.removeEventListener('storage', onStorageEvent);
  target?.addEventListener('storage', onStorageEvent);
  attachedTo = target;
}

onBackendsChanged(attach);

/** Calls `listener` when another window changes (or clears) the local key. */
export function listenToOtherWindows(localKey: string, listener: Listener): () => void {
  const remove = addTo(otherWindowListeners, localKey, listener);
  attach();
  return () => {
    remove();
    attach();
  };
}
