import type { Room } from './roomRecords';
import { ESectionSystemKey } from './sections';

/** How the service classifies a room in search results and filters. */
export enum EChannelTypeCode {
  Dm = 'DM',
  GroupDm = 'GROUP_DM',
  PublicChannel = 'PUBLIC_CHANNEL',
  CustomChannel = 'CUSTOM_CHANNEL',
  OpenChannel = 'OPEN_CHANNEL',
  AiThread = 'AI_THREAD',
  OpenThread = 'OPEN_THREAD',
}

/** Conversation filters of channel and message search. */
export enum ESearchChannelType {
  Dm = 'DM',
  NonDm = 'NON_DM',
  Channel = 'CHANNEL',
  Private = 'PRIVATE',
  Shared = 'SHARED',
}

const DM_CODES: readonly string[] = [EChannelTypeCode.Dm, EChannelTypeCode.GroupDm];
const CHANNEL_CODES: readonly string[] = [
  EChannelTypeCode.PublicChannel,
  EChannelTypeCode.CustomChannel,
  EChannelTypeCode.OpenChannel,
];
const THREAD_CODES: readonly string[] = [EChannelTypeCode.AiThread, EChannelTypeCode.OpenThread];

type Code = string | null | undefined;
type Count = number | null | undefined;

export const isDmCode = (code: Code) => code != null && DM_CODES.includes(code);
export const isChannelCode = (code: Code) => code != null && CHANNEL_CODES.includes(code);
export const isThreadCode = (code: Code) => code != null && THREAD_CODES.includes(code);

export interface ChannelSearchResult {
  channelId: string;
  channelName: string;
  channelType: string;
  memberCount: number | null;
  hasExternalMember: boolean | null;
}

/**
 * The section a search result belongs to. A thread of one person is private even when the
 * service flags an outside member, since nobody else can read it.
 */
export function getChannelSectionKey(
  result: Pick<ChannelSearchResult, 'channelType'> &
    Partial<Pick<ChannelSearchResult, 'memberCount' | 'hasExternalMember'>>,
): ESectionSystemKey | undefined {
  const { channelType, memberCount, hasExternalMember } = result;
  if (isDmCode(channelType)) return ESectionSystemKey.Dms;
  if (isChannelCode(channelType)) return ESectionSystemKey.Channels;
  if (!isThreadCode(channelType) || memberCount == null) return undefined;
  if (memberCount <= 1) return ESectionSystemKey.PrivateThreads;
  return hasExternalMember ? ESectionSystemKey.ExternalThreads : ESectionSystemKey.SharedThreads;
}

/** Whether a result fits a conversation filter; "all" and unknown filters fit everything. */
export function matchesSearchChannelType(
  filter: string | null | undefined,
  channelType: Code,
  memberCount: Count,
): boolean {
  switch (filter) {
    case ESearchChannelType.Dm:
      return isDmCode(channelType);
    case ESearchChannelType.NonDm:
      return !isDmCode(channelType);
    case ESearchChannelType.Channel:
      return isChannelCode(channelType);
    case ESearchChannelType.Private:
      return isThreadCode(channelType) && memberCount != null && memberCount <= 1;
    case ESearchChannelType.Shared:
      return isThreadCode(channelType) && memberCount != null && memberCount > 1;
    default:
      return true;
  }
}

/** A room from a list, in the shape of a search result. */
export function toChannelSearchResult(
  room: Pick<
    Room,
    'id' | 'name' | 'displayName' | 'isDm' | 'isThread' | 'memberCount' | 'isExternal'
  >,
): ChannelSearchResult {
  return {
    channelId: room.id,
    channelName: room.displayName || room.name,
    channelType: room.isDm
      ? EChannelTypeCode.Dm
      : room.isThread
        ? EChannelTypeCode.AiThread
        : EChannelTypeCode.PublicChannel,
    memberCount: room.memberCount ?? null,
    hasExternalMember: room.isExternal ?? null,
  };
}
