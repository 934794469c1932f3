import { ERoomPanel } from '../../core/navigation/routes';
import type { IconName } from '../../core/ui/icons';
import { isRoomAdminOrAbove } from '../roomRoles';
import type { RoomKindFlags } from '../roomTypes';
import { ESectionSystemKey } from '../sections';

/** Everything the room menu can offer. */
export type RoomAction =
  | 'markRead'
  | 'star'
  | 'unstar'
  | 'archive'
  | 'unarchive'
  | 'settings'
  | 'search'
  | 'files'
  | 'sharing'
  | 'connectors'
  | 'tasks'
  | 'runs'
  | 'rename'
  | 'leave'
  | 'delete';

export interface RoomMenuInput {
  room: RoomKindFlags & { ownershipLevel?: string | null; originalSystemKey?: string | null };
  /** The section the room is filed under in the channel layout. */
  sectionKey: string | null | undefined;
  /** Unread items and a way to mark them. */
  canMarkRead: boolean;
  canSearch: boolean;
  canShare: boolean;
  /** Rows of lists leave the panel actions out. */
  panelActions: boolean;
  tasksEnabled: boolean;
  connectorsEnabled: boolean;
}

/** A private thread's section: its own, or the one it came from when starred or archived. */
export function isPrivateThread(input: Pick<RoomMenuInput, 'room' | 'sectionKey'>): boolean {
  const { room, sectionKey } = input;
  if (room.isDm || room.isLive || !room.isThread) return false;
  return (
    sectionKey === ESectionSystemKey.PrivateThreads ||
    room.originalSystemKey === ESectionSystemKey.PrivateThreads
  );
}

function filing(sectionKey: string | null | undefined): RoomAction[] {
  if (sectionKey === ESectionSystemKey.Starred) return ['unstar'];
  if (sectionKey === ESectionSystemKey.Archives) return ['unarchive'];
  return ['star', 'archive'];
}

/** The room menu's groups, in order; empty groups are left out. */
export function getRoomMenuGroups(input: RoomMenuInput): RoomAction[][] {
  const { room, sectionKey, panelActions } = input;
  const manager = isRoomAdminOrAbove(room.ownershipLevel);
  const groups: RoomAction[][] = [];
  if (input.canMarkRead) groups.push(['markRead']);

  if (room.isDm) {
    groups.push(filing(sectionKey));
    groups.push([
      'settings',
      ...(input.canSearch ? (['search'] as const) : []),
      ...(panelActions ? (['files'] as const) : []),
    ]);
    if (manager) groups.push(['delete']);
    return groups;
  }

  if (input.tasksEnabled && panelActions) groups.push(['tasks', 'runs']);
  groups.push(['rename', ...filing(sectionKey)]);
  const privateThread = isPrivateThread(input);
  const manage: RoomAction[] = ['settings'];
  if (input.canSearch) manage.push('search');
  if (panelActions) {
    manage.push('files');
    if (input.canShare) manage.push('sharing');
    if (input.connectorsEnabled && privateThread) manage.push('connectors');
  }
  groups.push(manage);
  const exit: RoomAction[] = [];
  if (!privateThread) exit.push('leave');
  if (manager) exit.push('delete');
  if (exit.length > 0) groups.push(exit);
  return groups;
}

/** The panel a menu entry opens, for the entries that open one. */
export const ACTION_PANELS: Partial<Record<RoomAction, ERoomPanel>> = {
  files: ERoomPanel.Files,
  connectors: ERoomPanel.Connectors,
  tasks: ERoomPanel.Tasks,
  runs: ERoomPanel.Runs,
};

export const ACTION_ICONS: Readonly<Record<RoomAction, IconName>> = {
  markRead: 'check',
  star: 'star',
  unstar: 'star',
  archive: 'archive',
  unarchive: 'archive',
  settings: 'settings',
  search: 'search',
  files: 'folder',
  sharing: 'user-plus',
  connectors: 'integration',
  tasks: 'agent',
  runs: 'play-square',
  rename: 'edit',
  leave: 'log-out',
  delete: 'trash',
};
