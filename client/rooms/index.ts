// What other features use of rooms.
export * from './agentModels';
export * from './channelSearch';
export {
  createExitMarkers,
  exitMarkers,
  EXIT_MARK_MS,
  isRoomUserDeleted,
  isRoomUserExited,
  type ExitMarkers,
} from './exitMarkers';
export { copyMembersToProfiles } from './memberProfiles';
export {
  createRoomMemberLoader,
  ROOM_MEMBER_BATCH_SIZE,
  roomMemberLoader,
  roomMemberLookupKey,
  type RoomMemberLoader,
} from './memberLoader';
export { getRepliesEnabled, REPLIES_DEFAULT_MIN_MEMBERS } from './repliesRule';
export {
  createRoomAccessGuard,
  isRoomAccessLost,
  type RoomAccessEnvironment,
  type RoomAccessGuard,
} from './roomAccess';
export {
  patchRoomInLists,
  restoreEntries,
  type RoomListScope,
  type RoomPatch,
  type SavedEntry,
} from './roomListPatch';
export * from './roomName';
export * from './roomQueries';
export { isRoomMetaKey, NOT_PERSISTED, RoomQueryKeys } from './roomQueryKeys';
export * from './roomRecords';
export * from './roomRoles';
export * from './roomRoutes';
export * from './roomsApi';
export { updateDMTimestampInCache, updateRoomTimestampInCache } from './roomTimestamps';
export * from './roomTypes';
export {
  createRoomWrites,
  ROOM_WRITES,
  type RoomWriteEnvironment,
  type RoomWrites,
} from './roomWrites';
export * from './sections';
export type { Translate } from './translate';
export { useRoomWrites } from './useRoomWrites';
