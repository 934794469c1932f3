import { normalizeRoomRole, type ERoomRole } from './roomRoles';
import type { ESectionSystemKey } from './sections';

/** Whether the user hears of new replies in a reply thread. */
export enum ENotificationLevel {
  Following = 'FOLLOWING',
  Muted = 'MUTED',
}

/** Who wrote a room's latest message. */
export enum ELastMessageSenderType {
  User = 'user',
  Bot = 'bot',
}

/** `type` of the user's reusable empty thread. */
export const LANDING_THREAD_TYPE = 'LANDING_THREAD';
/** Name of a landing thread before its first message. */
export const LANDING_THREAD_NAME = 'Untitled New Thread';
/** Name of a landing DM before its recipients are chosen; such rooms are never listed. */
export const NEW_DM_NAME = 'Untitled New Message';

export interface AgentSettings {
  /** Agent model key new messages in the room use unless the sender picks another. */
  defaultAgent?: string | null;
}

export interface ChannelSettings {
  agentSettings?: AgentSettings | null;
}

/**
 * One room as every list and the meta request give it. Fields a given answer lacks are absent.
 * `ownershipLevel` is the signed-in user's role, normalised on arrival.
 */
export interface Room {
  id: string;
  name: string;
  displayName?: string | null;
  isDm?: boolean;
  isThread?: boolean;
  isLive?: boolean;
  type?: string | null;
  /** DMs: "dm" then every participant's user id, joined by ":". */
  canonicalName?: string | null;
  ownershipLevel?: ERoomRole;
  memberCount?: number | null;
  isExternal?: boolean | null;
  systemKey?: ESectionSystemKey | string | null;
  originalSystemKey?: ESectionSystemKey | string | null;
  lastReadMessageId?: string | null;
  lastMessagePreview?: string | null;
  /** "user:" or "bot:" followed by an id. */
  lastMessageSenderId?: string | null;
  lastMessageTimestamp?: string | null;
  createdOn?: string;
  updatedOn?: string;
  repliesEnabled?: boolean | null;
  channelSettings?: ChannelSettings | null;
}

/** One person in a room, pending e-mail invitations included. */
export interface RoomMember {
  id: string;
  name: string;
  email: string;
  picture: string | null;
  locationStr: string | null;
  role: ERoomRole;
  isInvitePending: boolean;
  invitedBy?: string | null;
  joinedAt?: string | null;
  status?: string | null;
}

export function isLandingThread(room: Pick<Room, 'type'> | null | undefined): boolean {
  return room?.type === LANDING_THREAD_TYPE;
}

/** The name a room is shown under: a DM's own display name when it has one. */
export function getRoomDisplayName(room: Pick<Room, 'name' | 'displayName' | 'isDm'>): string {
  return room.isDm && room.displayName ? room.displayName : room.name;
}

/** Every participant of a DM, the signed-in user included, from its canonical name. */
export function getDmParticipantIds(canonicalName: string | null | undefined): string[] {
  if (!canonicalName) return [];
  return canonicalName.split(':').slice(1).filter(Boolean);
}

/** The participants of a DM a person sees: everyone but themselves. */
export function getDmOtherParticipantIds(
  canonicalName: string | null | undefined,
  currentUserId: string | null | undefined,
): string[] {
  return getDmParticipantIds(canonicalName).filter((id) => id !== currentUserId);
}

export interface LastMessageSender {
  type: string;
  id: string;
}

/** "user:u1" → { type: "user", id: "u1" }; the id may itself hold ":". */
export function parseLastMessageSender(
  senderId: string | null | undefined,
): LastMessageSender | null {
  if (!senderId) return null;
  const colon = senderId.indexOf(':');
  if (colon < 0) return null;
  return { type: senderId.slice(0, colon), id: senderId.slice(colon + 1) };
}

/** A room record as the client keeps it: the user's role in a known spelling. */
export function normalizeRoom<T extends Partial<Room>>(room: T): T {
  return room.ownershipLevel === undefined
    ? room
    : { ...room, ownershipLevel: normalizeRoomRole(room.ownershipLevel) };
}

/**
 * A member record as the client keeps it: search answers name the person `userId`, every
 * answer may spell the role in its own way.
 */
export function normalizeMember(
  member: Omit<Partial<RoomMember>, 'role'> & { role?: string | null; userId?: string | null },
): RoomMember {
  const { userId, ...rest } = member;
  return {
    ...rest,
    id: userId || rest.id || '',
    role: normalizeRoomRole(rest.role),
  } as RoomMember;
}

/** One section of the channel layout. */
export interface ChannelsLayoutSection {
  id: string;
  name: string;
  displayOrder: number;
  isCollapsed: boolean;
  isSystem: boolean;
  systemKey?: ESectionSystemKey | string | null;
  channels: Room[];
}

/** Every room of the user in one workspace, by section. */
export interface ChannelsLayout {
  success?: boolean;
  workspaceType: string;
  sections: ChannelsLayoutSection[];
}

export interface ThreadPage {
  success?: boolean;
  channels?: Room[];
  nextCursor?: string | null;
}

export interface DmPage {
  success?: boolean;
  dms?: Room[];
  nextCursor?: string | null;
}

/** How the query cache holds a list read page by page. */
export interface PagedList<P> {
  pages: P[];
  pageParams: unknown[];
}
