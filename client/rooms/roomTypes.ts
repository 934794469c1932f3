import type { Translate } from './translate';

/** What kind of conversation a room is. */
export enum ERoomType {
  Channel = 'channel',
  Thread = 'thread',
  DirectMessage = 'direct_message',
  Live = 'live',
}

export interface RoomKindFlags {
  isDm?: boolean | null;
  isThread?: boolean | null;
  isLive?: boolean | null;
}

/** The kind of a room record. Live rooms are told apart by `isLive` where that matters. */
export function getRoomType(room: RoomKindFlags): ERoomType {
  if (room.isDm) return ERoomType.DirectMessage;
  if (room.isThread) return ERoomType.Thread;
  return ERoomType.Channel;
}

export interface RoomTypeInfo {
  name: string;
  /** Name of the glyph drawn for the kind. */
  icon: string;
  /** The list the kind is filed under. */
  key: 'channels' | 'threads' | 'dms' | 'live';
  description: string;
  /** An example name for the name field; empty where the user never names the room. */
  placeholder: string;
  canCreate: boolean;
}

/** Names, glyphs and texts of each kind, in the language of `t`. */
export function getRoomTypesMap(t: Translate): Readonly<Record<ERoomType, RoomTypeInfo>> {
  const shared = t('rooms:roomTypes.teamDescription');
  return {
    [ERoomType.Channel]: {
      name: t('rooms:roomTypes.channels'),
      icon: 'hash',
      key: 'channels',
      description: shared,
      placeholder: t('rooms:roomTypes.channelPlaceholder'),
      canCreate: true,
    },
    [ERoomType.Thread]: {
      name: t('rooms:roomTypes.threads'),
      icon: 'threads',
      key: 'threads',
      description: shared,
      placeholder: t('rooms:roomTypes.threadPlaceholder'),
      canCreate: true,
    },
    [ERoomType.DirectMessage]: {
      name: t('rooms:roomTypes.directMessages'),
      icon: 'message-dots-circle',
      key: 'dms',
      description: t('rooms:roomTypes.dmDescription'),
      placeholder: '',
      canCreate: false,
    },
    [ERoomType.Live]: {
      name: t('rooms:roomTypes.liveCalls'),
      icon: 'video-recorder',
      key: 'live',
      description: t('rooms:roomTypes.liveDescription'),
      placeholder: '',
      canCreate: false,
    },
  };
}

/** The words that name a kind inside a sentence ("Leave channel", "Delete conversation"). */
export type RoomTypeLabelKey = 'conversation' | 'live' | 'thread' | 'channel';

export function getRoomTypeLabelKey(room: RoomKindFlags): RoomTypeLabelKey {
  if (room.isDm) return 'conversation';
  if (room.isLive) return 'live';
  if (room.isThread) return 'thread';
  return 'channel';
}

export function getRoomTypeLabel(t: Translate, room: RoomKindFlags): string {
  return getRoomTypeLabelFromKey(t, getRoomTypeLabelKey(room));
}

/** The label for a key; an unknown key reads as itself. */
export function getRoomTypeLabelFromKey(t: Translate, key: string): string {
  return t(`rooms:${key}`, { defaultValue: key });
}
