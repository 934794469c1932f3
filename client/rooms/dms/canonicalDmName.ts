import { NEW_DM_NAME, type ChannelsLayout, type Room } from '../roomRecords';

/**
 * A DM's identity: "dm:" and the user ids of every participant, the signed-in user included,
 * sorted as text and joined by ":". The service names every DM this way.
 */
export function getCanonicalDmName(userIds: readonly string[], currentUserId: string): string {
  const everyone = new Set(userIds.filter(Boolean));
  everyone.add(currentUserId);
  return ['dm', ...[...everyone].sort()].join(':');
}

export type DmIndex = ReadonlyMap<string, Room>;

// One index per layout object: the cache hands out a new object on every change, so the index
// never goes stale and a lookup after the first one costs a map read.
const indexes = new WeakMap<ChannelsLayout, DmIndex>();

/** The layout's DMs by canonical name; the landing DM (no people yet) is left out. */
export function indexDmsByCanonicalName(layout: ChannelsLayout): DmIndex {
  const known = indexes.get(layout);
  if (known) return known;
  const index = new Map<string, Room>();
  for (const section of layout.sections) {
    for (const room of section.channels) {
      if (!room.isDm || !room.canonicalName || room.name === NEW_DM_NAME) continue;
      if (!index.has(room.canonicalName)) index.set(room.canonicalName, room);
    }
  }
  indexes.set(layout, index);
  return index;
}

export function findDmInLayout(
  layout: ChannelsLayout | null | undefined,
  canonicalName: string,
): Room | undefined {
  return layout ? indexDmsByCanonicalName(layout).get(canonicalName) : undefined;
}
