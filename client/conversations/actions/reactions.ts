import type { ReactionEntry } from '../messages/messageRecord';

/** Where the emoji picker keeps its recently used emojis. */
export const RECENT_EMOJIS_KEY = 'emoji_picker_recent_emojis';
export const COMMON_EMOJIS = ['👍', '❤️', '😂', '😮', '😢', '🙏', '🔥'] as const;
export const QUICK_REACTION_COUNT = 7;
/** How many recent emojis the stored list keeps. */
const RECENT_LIMIT = 24;

function readStored(storage: Pick<Storage, 'getItem'> | undefined): string[] {
  let parsed: unknown;
  try {
    parsed = JSON.parse(storage?.getItem(RECENT_EMOJIS_KEY) ?? 'null');
  } catch {
    return [];
  }
  if (!Array.isArray(parsed)) return [];
  const out: string[] = [];
  for (const entry of parsed) {
    const emoji =
      typeof entry === 'string'
        ? entry
        : entry &&
            typeof entry === 'object' &&
            typeof (entry as { emoji?: unknown }).emoji === 'string'
          ? (entry as { emoji: string }).emoji
          : '';
    if (emoji) out.push(emoji);
  }
  return out;
}

/** The quick bar: recent emojis first, then the common set, without repeats, cut to 7. */
export function quickReactions(storage?: Pick<Storage, 'getItem'>): string[] {
  const out: string[] = [];
  for (const emoji of [...readStored(storage), ...COMMON_EMOJIS]) {
    if (!out.includes(emoji)) out.push(emoji);
    if (out.length === QUICK_REACTION_COUNT) break;
  }
  return out;
}

/** Puts an emoji at the front of the stored recent list (what the picker reads back). */
export function rememberEmoji(storage: Pick<Storage, 'getItem' | 'setItem'>, emoji: string): void {
  const list = [emoji, ...readStored(storage).filter((e) => e !== emoji)].slice(0, RECENT_LIMIT);
  try {
    storage.setItem(RECENT_EMOJIS_KEY, JSON.stringify(list));
  } catch {
    // A full or refused storage only costs the recent list.
  }
}

export function reactionCount(entry: ReactionEntry | undefined): number {
  return entry?.users?.length ?? entry?.count ?? 0;
}

/** The reactions with at least one person, the largest count first (ties keep their order). */
export function sortedReactions(
  map: Record<string, ReactionEntry> | undefined,
): [string, ReactionEntry][] {
  return Object.entries(map ?? {})
    .filter(([, entry]) => reactionCount(entry) > 0)
    .sort((a, b) => reactionCount(b[1]) - reactionCount(a[1]));
}

export function hasReacted(
  map: Record<string, ReactionEntry> | undefined,
  emoji: string,
  userId: string | undefined,
): boolean {
  return !!userId && (map?.[emoji]?.users ?? []).includes(userId);
}

/** Everyone who reacted, each once, in the order of the sorted reactions. */
export function everyoneWhoReacted(map: Record<string, ReactionEntry> | undefined): string[] {
  const seen = new Set<string>();
  for (const [, entry] of sortedReactions(map)) {
    for (const id of entry.users ?? []) seen.add(id);
  }
  return [...seen];
}

/**
 * Who a reactions tab can name: the people whose profiles arrived are listed, the rest (lookups
 * that failed, and reactors the service counted without sending their ids) are "+N more". People
 * still loading count as neither yet.
 */
export function reactionPeople(
  total: number,
  profiles: readonly { known: boolean; loading: boolean }[],
): { known: number; unresolved: number } {
  const known = profiles.filter((p) => p.known).length;
  const loading = profiles.filter((p) => !p.known && p.loading).length;
  return { known, unresolved: Math.max(0, total - known - loading) };
}
