import { draftKey, type DraftsStorage } from '../../conversations/composer/drafts';
import { DEFAULT_MODEL } from '../agentModels';
import {
  LANDING_THREAD_NAME,
  LANDING_THREAD_TYPE,
  type ChannelsLayout,
  type Room,
} from '../roomRecords';
import { ESectionSystemKey } from '../sections';

/**
 * The service hands out the same empty thread until it sees the first message in it, which may
 * take a moment after the send. Threads this window already wrote in are marked here so the
 * home screen never offers a used one again.
 */
const usedLandingThreads = new Set<string>();

export function markLandingThreadAsUsed(roomId: string): void {
  usedLandingThreads.add(roomId);
}

export function clearUsedLandingThread(roomId: string): void {
  usedLandingThreads.delete(roomId);
}

export function isLandingThreadUsed(roomId: string): boolean {
  return usedLandingThreads.has(roomId);
}

/** Requests for a landing thread at most, the last one taken whatever it names. */
export const LANDING_THREAD_ATTEMPTS = 5;
/** The wait before asking again grows by this much per attempt (200, 400, 600, 800 ms). */
export const LANDING_THREAD_RETRY_STEP_MS = 200;

export interface LandingThreadEnvironment {
  upsert(): Promise<string>;
  isUsed(roomId: string): boolean;
  clearUsed(roomId: string): void;
  sleep(ms: number): Promise<void>;
}

/**
 * The landing thread to show: the first answer that is not marked used. An answer naming a used
 * thread is asked again after a growing wait; the fifth answer is taken as it is, so the home
 * screen always has a room even when the service keeps naming the old one.
 */
export async function fetchLandingThread(env: LandingThreadEnvironment): Promise<string> {
  for (let attempt = 1; ; attempt += 1) {
    const roomId = await env.upsert();
    if (!env.isUsed(roomId)) {
      env.clearUsed(roomId);
      return roomId;
    }
    if (attempt >= LANDING_THREAD_ATTEMPTS) return roomId;
    await env.sleep(LANDING_THREAD_RETRY_STEP_MS * attempt);
  }
}

/** The cached record of a landing thread that just got its first message. */
export function startedThreadMeta(roomId: string, cached: Room | undefined, now: string): Room {
  if (cached) return { ...cached, name: LANDING_THREAD_NAME };
  return {
    id: roomId,
    name: LANDING_THREAD_NAME,
    isDm: false,
    isThread: true,
    type: LANDING_THREAD_TYPE,
    channelSettings: { agentSettings: { defaultAgent: DEFAULT_MODEL } },
    createdOn: now,
    updatedOn: now,
  };
}

/**
 * The layout with the started thread at the top of Private Threads, or renamed where it already
 * stands there. Other sections keep their identity.
 */
export function withStartedThread(layout: ChannelsLayout, room: Room): ChannelsLayout {
  return {
    ...layout,
    sections: layout.sections.map((section) => {
      if (section.systemKey !== ESectionSystemKey.PrivateThreads) return section;
      const present = section.channels.some((r) => r.id === room.id);
      return {
        ...section,
        channels: present
          ? section.channels.map((r) => (r.id === room.id ? { ...r, name: room.name } : r))
          : [room, ...section.channels],
      };
    }),
  };
}

/** Empties the stored draft of a room's own conversation, keeping its model choice. */
export function clearMainDraft(storage: DraftsStorage, roomId: string): void {
  const key = draftKey(roomId);
  const drafts = storage.get();
  const before = drafts[key];
  const kept =
    before && typeof before === 'object' && !Array.isArray(before)
      ? (before as Record<string, unknown>)
      : {};
  storage.set({ ...drafts, [key]: { ...kept, message: '', attachments: {} } });
}
