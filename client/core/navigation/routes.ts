/** Paths of the screens other features link to. Patterns use the router's ":param" form. */
export const COMPOSE_ROUTE = '/';
export const ROOMS_ROUTE = '/r';
export const THREADS_ROUTE = '/r';
export const DMS_ROUTE = '/d';
export const LIVE_ROUTE = '/live';
export const MORE_ROUTE = '/more';
export const NOTIFICATIONS_ROUTE = '/n';
export const SEARCH_ROUTE = '/q';
export const BOOKMARKS_ROUTE = '/b';
export const ALL_REPLIES_ROUTE = '/n/replies';
export const SETTINGS_ROUTE = '/settings';
export const SETTINGS_ACCOUNT_ROUTE = '/settings/account';
export const SETTINGS_PREFERENCES_ROUTE = '/settings/preferences';
export const SETTINGS_PEOPLE_ROUTE = '/settings/people';
export const SETTINGS_CONNECTORS_ROUTE = '/settings/connectors';
export const SETTINGS_CONNECTIONS_ROUTE = '/settings/connections';
export const SETTINGS_WORKSPACE_ROUTE = '/settings/workspace';
export const PROFILE_ROUTE = '/profile';
export const JOIN_ROUTE = '/join';
export const SHARE_SLUG = '/s';

export const ROOM_ROUTE = '/r/:roomId';
export const DM_ROOM_ROUTE = '/d/:roomId';
export const LIVE_ROOM_ROUTE = '/live/:roomId';

/** The query key any route may carry to ask for another active workspace. */
export const WORKSPACE_ID_QUERY_KEY = 'workspaceId';

/** The search screen marks its input with this attribute so the navigation bar can focus it. */
export const SEARCH_INPUT_ATTRIBUTE = 'data-search-input';

/** The section a room is opened in. */
export enum ERoomTab {
  Threads = 'r',
  DMs = 'd',
  Live = 'live',
}

/** A room's main view (query key "main"). */
export enum ERoomMain {
  Channel = 'channel',
  Replies = 'replies',
}

/** A room's side panel (query key "panel"). */
export enum ERoomPanel {
  Files = 'files',
  Connectors = 'connectors',
  CodePreview = 'code-preview',
  Tasks = 'tasks',
  Runs = 'runs',
}
