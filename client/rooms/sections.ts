import { ERoomType } from './roomTypes';

/** Personal and system sections of the room lists; the values travel on the wire and in routes. */
export enum ESectionSystemKey {
  Starred = 'starred',
  Channels = 'channels',
  Dms = 'dms',
  PrivateThreads = 'private_threads',
  SharedThreads = 'shared_threads',
  ExternalThreads = 'external_threads',
  ExternalDms = 'external_dms',
  ThreadsSharedByMe = 'threads_shared_by_me',
  ThreadsSharedWithMe = 'threads_shared_with_me',
  Archives = 'archives',
}

const ROOM_TYPE_BY_SECTION: Readonly<Record<ESectionSystemKey, ERoomType | undefined>> = {
  [ESectionSystemKey.Starred]: undefined,
  [ESectionSystemKey.Channels]: ERoomType.Channel,
  [ESectionSystemKey.Dms]: ERoomType.DirectMessage,
  [ESectionSystemKey.PrivateThreads]: ERoomType.Thread,
  [ESectionSystemKey.SharedThreads]: ERoomType.Thread,
  [ESectionSystemKey.ExternalThreads]: ERoomType.Thread,
  [ESectionSystemKey.ExternalDms]: ERoomType.DirectMessage,
  [ESectionSystemKey.ThreadsSharedByMe]: ERoomType.Thread,
  [ESectionSystemKey.ThreadsSharedWithMe]: ERoomType.Thread,
  [ESectionSystemKey.Archives]: undefined,
};

/** The kind of room a section holds; none for the personal sections that hold any kind. */
export function getRoomTypeFromSystemKey(key: string | null | undefined): ERoomType | undefined {
  return key != null && Object.hasOwn(ROOM_TYPE_BY_SECTION, key)
    ? ROOM_TYPE_BY_SECTION[key as ESectionSystemKey]
    : undefined;
}

/** The sections whose rooms the threads tab lists. */
export const THREAD_SECTIONS: readonly ESectionSystemKey[] = [
  ESectionSystemKey.PrivateThreads,
  ESectionSystemKey.SharedThreads,
  ESectionSystemKey.ExternalThreads,
  ESectionSystemKey.Channels,
];

export interface SectionWithRooms {
  systemKey?: string | null;
  channels?: readonly unknown[] | null;
}

/** Whether any thread section of a layout holds a room. */
export function hasThreads(sections: readonly SectionWithRooms[] | null | undefined): boolean {
  return (sections ?? []).some(
    (section) =>
      (THREAD_SECTIONS as readonly (string | null | undefined)[]).includes(section.systemKey) &&
      (section.channels?.length ?? 0) > 0,
  );
}

const CREATABLE_SECTIONS: readonly string[] = [
  ESectionSystemKey.PrivateThreads,
  ESectionSystemKey.Channels,
  ESectionSystemKey.Dms,
];

/** Whether a section offers to start a new room from its header. */
export function canCreateRoom(key: string | null | undefined): boolean {
  return key != null && CREATABLE_SECTIONS.includes(key);
}
