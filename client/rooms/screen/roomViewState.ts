import {
  BOOKMARKS_ROUTE,
  DMS_ROUTE,
  ERoomMain,
  ERoomPanel,
  ERoomTab,
  LIVE_ROUTE,
  NOTIFICATIONS_ROUTE,
  SEARCH_ROUTE,
  THREADS_ROUTE,
} from '../../core/navigation/routes';

/** What a side panel was opened with: a folder, a file, a task or a run. */
export interface RoomPanelParams {
  path?: string;
  type?: string;
  drive?: string;
  attachments?: string[];
  attachmentIndex?: number;
  attachmentId?: string;
  downloadAttachmentId?: string;
  taskId?: string;
  runId?: string;
}

export interface RoomMainParams {
  threadRootId?: string;
  messageId?: string;
}

/** Which main view and which side panel of a room are open; the address mirrors it. */
export interface RoomViewState {
  main: ERoomMain;
  mainParams: RoomMainParams;
  panel: ERoomPanel | null;
  panelParams: RoomPanelParams;
}

export const EMPTY_ROOM_VIEW_STATE: RoomViewState = Object.freeze({
  main: ERoomMain.Channel,
  mainParams: Object.freeze({}),
  panel: null,
  panelParams: Object.freeze({}),
});

const PANELS = new Set<string>(Object.values(ERoomPanel));

// Text panel parameters: the field and its query key (tasks and runs go by snake case there).
const TEXT_PANEL_PARAMS = [
  ['path', 'path'],
  ['type', 'type'],
  ['drive', 'drive'],
  ['attachmentId', 'attachmentId'],
  ['downloadAttachmentId', 'downloadAttachmentId'],
  ['taskId', 'task_id'],
  ['runId', 'run_id'],
] as const;

/**
 * The query keys this view writes. Every other key belongs to someone else (a list's filter,
 * the recipient selector's "selecting", a search's q and filter) and is carried over untouched.
 */
export const ROOM_VIEW_QUERY_KEYS: ReadonlySet<string> = new Set([
  'main',
  'threadRootId',
  'messageId',
  'panel',
  'attachments',
  'attachmentIndex',
  ...TEXT_PANEL_PARAMS.map(([, key]) => key),
]);

const AREA_ROOTS = [
  THREADS_ROUTE,
  DMS_ROUTE,
  LIVE_ROUTE,
  BOOKMARKS_ROUTE,
  NOTIFICATIONS_ROUTE,
  SEARCH_ROUTE,
];

/** Whether the path lies in a room area, whose address this view keeps in step. */
export function isRoomAreaPath(pathname: string): boolean {
  return AREA_ROOTS.some((root) => pathname === root || pathname.startsWith(`${root}/`));
}

/** The tab a path belongs to, by its first segment; anything unknown counts as threads. */
export function getRoomTab(pathname: string): ERoomTab {
  const first = pathname.split('/')[1] ?? '';
  if (first === (ERoomTab.DMs as string)) return ERoomTab.DMs;
  if (first === (ERoomTab.Live as string)) return ERoomTab.Live;
  return ERoomTab.Threads;
}

const nonEmpty = (value: string | null): string | undefined => value || undefined;

/** An index written by this view or a person: digits only, anything else is no index. */
function readIndex(value: string | null): number | undefined {
  if (value == null || !/^\d{1,9}$/.test(value)) return undefined;
  return Number(value);
}

/** The view state an address describes. Unknown panels open none; bad indices are ignored. */
export function readRoomViewState(search: URLSearchParams): RoomViewState {
  const main = search.get('main') === ERoomMain.Replies ? ERoomMain.Replies : ERoomMain.Channel;
  const mainParams: RoomMainParams = {};
  const threadRootId = nonEmpty(search.get('threadRootId'));
  const messageId = nonEmpty(search.get('messageId'));
  if (threadRootId) mainParams.threadRootId = threadRootId;
  if (messageId) mainParams.messageId = messageId;

  const panelValue = search.get('panel');
  if (!panelValue || !PANELS.has(panelValue)) {
    return { main, mainParams, panel: null, panelParams: {} };
  }
  const panelParams: RoomPanelParams = {};
  for (const [field, key] of TEXT_PANEL_PARAMS) {
    const value = nonEmpty(search.get(key));
    if (value) panelParams[field] = value;
  }
  const attachments = search.getAll('attachments').filter(Boolean);
  if (attachments.length > 0) panelParams.attachments = attachments;
  const index = readIndex(search.get('attachmentIndex'));
  if (index !== undefined) panelParams.attachmentIndex = index;
  return { main, mainParams, panel: panelValue as ERoomPanel, panelParams };
}

/** The view's own query pairs, in a fixed order; lists repeat their key. */
function ownPairs(state: RoomViewState): [string, string][] {
  const pairs: [string, string][] = [];
  if (state.main === ERoomMain.Replies) {
    pairs.push(['main', ERoomMain.Replies]);
    if (state.mainParams.threadRootId) pairs.push(['threadRootId', state.mainParams.threadRootId]);
  }
  if (state.mainParams.messageId) pairs.push(['messageId', state.mainParams.messageId]);
  if (state.panel) {
    pairs.push(['panel', state.panel]);
    const params = state.panelParams;
    for (const [field, key] of TEXT_PANEL_PARAMS) {
      const value = params[field];
      if (value) pairs.push([key, value]);
    }
    for (const one of params.attachments ?? []) pairs.push(['attachments', one]);
    if (params.attachmentIndex !== undefined) {
      pairs.push(['attachmentIndex', String(params.attachmentIndex)]);
    }
  }
  return pairs;
}

/**
 * The address that shows `state` at `pathname`: the keys other screens own first, as they
 * were, then the view's own. The bare search path never gains the view's keys.
 */
export function buildRoomViewAddress(
  pathname: string,
  current: URLSearchParams,
  state: RoomViewState,
): string {
  const query = new URLSearchParams();
  for (const [key, value] of current) {
    if (!ROOM_VIEW_QUERY_KEYS.has(key)) query.append(key, value);
  }
  if (pathname !== SEARCH_ROUTE) {
    for (const [key, value] of ownPairs(state)) query.append(key, value);
  }
  const text = query.toString();
  return text ? `${pathname}?${text}` : pathname;
}

function sameParams(a: object, b: object): boolean {
  const left = a as Record<string, unknown>;
  const right = b as Record<string, unknown>;
  const keys = new Set([...Object.keys(left), ...Object.keys(right)]);
  for (const key of keys) {
    const x = left[key];
    const y = right[key];
    if (Array.isArray(x) && Array.isArray(y)) {
      if (x.length !== y.length || x.some((v, i) => v !== y[i])) return false;
    } else if (x !== y) {
      return false;
    }
  }
  return true;
}

export function sameRoomViewState(a: RoomViewState, b: RoomViewState): boolean {
  return (
    a.main === b.main &&
    a.panel === b.panel &&
    sameParams(a.mainParams, b.mainParams) &&
    sameParams(a.panelParams, b.panelParams)
  );
}

/** Where the view lives: the window's address and the left side panel it makes room next to. */
export interface RoomViewEnvironment {
  /** The current address: its path and its query (with or without the "?"). */
  location(): { pathname: string; search: string };
  /** Rewrites the address in place, without a new history entry. */
  replace(url: string): void;
  /** A panel opened: the left side panel steps aside. */
  onPanelOpened?(): void;
  /** The panel closed: the left side panel comes back if it stepped aside for it. */
  onPanelClosed?(): void;
}

/** The right panel's width as a share of the screen, in percent. */
export const PANEL_SHARE_MIN = 25;
export const PANEL_SHARE_MAX = 75;
export const PANEL_SHARE_INITIAL = 50;

export function clampPanelShare(share: number): number {
  if (!Number.isFinite(share)) return PANEL_SHARE_INITIAL;
  return Math.min(PANEL_SHARE_MAX, Math.max(PANEL_SHARE_MIN, share));
}

/**
 * One room area's view state. The address is read when the view is made and again on every
 * change of it (`sync`); every change made here is written back in place, and only when the
 * address would change, so reading and writing never chase each other.
 */
export function createRoomView(env: RoomViewEnvironment) {
  const read = () => {
    const { search } = env.location();
    return readRoomViewState(new URLSearchParams(search));
  };
  let state = read();
  let panelShare = PANEL_SHARE_INITIAL;
  const listeners = new Set<() => void>();
  const notify = () => {
    for (const listener of [...listeners]) listener();
  };

  const write = () => {
    const { pathname, search } = env.location();
    if (!isRoomAreaPath(pathname)) return;
    const current = new URLSearchParams(search);
    const next = buildRoomViewAddress(pathname, current, state);
    const text = current.toString();
    if (next !== (text ? `${pathname}?${text}` : pathname)) env.replace(next);
  };

  // A panel opening or closing moves the left side panel, whether the change came from here
  // or from the address (another room opened, the browser went back).
  const apply = (next: RoomViewState, writeBack: boolean) => {
    if (sameRoomViewState(state, next)) return;
    const wasOpen = state.panel !== null;
    state = next;
    if (writeBack) write();
    notify();
    if (!wasOpen && next.panel) env.onPanelOpened?.();
    if (wasOpen && !next.panel) env.onPanelClosed?.();
  };
  const change = (next: RoomViewState) => apply(next, true);

  return {
    get: (): RoomViewState => state,
    getPanelShare: (): number => panelShare,
    subscribe(listener: () => void): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    /** The address changed: take the state it describes. */
    sync() {
      apply(read(), false);
    },
    /** The area is gone: a panel it had open no longer keeps the side panel away. */
    dispose() {
      if (state.panel) env.onPanelClosed?.();
      listeners.clear();
    },
    setMain(main: ERoomMain = ERoomMain.Channel, params: RoomMainParams = {}) {
      change({ ...state, main, mainParams: { ...params } });
    },
    /** Opens a panel (or closes it with null); closing clears its parameters. */
    setPanel(panel: ERoomPanel | null, params: RoomPanelParams = {}) {
      change({ ...state, panel, panelParams: panel ? { ...params } : {} });
    },
    updatePanelParams(params: RoomPanelParams) {
      if (!state.panel) return;
      change({ ...state, panelParams: { ...state.panelParams, ...params } });
    },
    setPanelShare(share: number) {
      const next = clampPanelShare(share);
      if (next === panelShare) return;
      panelShare = next;
      notify();
    },
  };
}

export type RoomView = ReturnType<typeof createRoomView>;
