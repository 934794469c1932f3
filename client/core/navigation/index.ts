// What other features use of navigation. The bar, side panel and drawer components are left out
// on purpose: they belong to the section layout's chunk, not to whoever imports a route builder.
export * from './routes';
export * from './routeBuilders';
export { encodeSearchFilter, parseSearchFilter, type SearchFilter } from './searchFilter';
export {
  getScreenSizeStore,
  SCREEN_SIZE_BREAKPOINTS,
  useIsSmallScreen,
  useScreenSize,
  type ScreenSizeClass,
  type ScreenSizeClasses,
} from './screenSize';
export {
  INITIAL_SIDEBAR_STATE,
  isSidebarShown,
  sidebarStore,
  useSidebarState,
  type SidebarState,
} from './sidebarStore';
export { closeSidebarDrawer, openSidebarDrawer, useIsSidebarDrawerOpen } from './sidebarDrawer';
export { setSidePanelContent, type SidePanelRender } from './sidePanelSlot';
export {
  getNavBarItems,
  NAV_BAR_ITEMS,
  type NavBarItem,
  type NavBarItemLists,
} from './navBarItems';
export { isLiveCallsEnabled, useIsLiveCallsEnabled } from './liveCalls';
export { applyWorkspaceIdQuery } from './workspaceQuery';
export { useWorkspaceIdQuery } from './useWorkspaceIdQuery';
export {
  HOT_ROUTE_PATHS,
  preloadRouteBundle,
  registerMarkdownParserWarmup,
  schedulePreloadChildRouteBundles,
  schedulePreloadHotRouteBundles,
  schedulePreloadMarkdownParser,
  SHOULD_PRELOAD_ROUTE_BUNDLES,
  type MarkdownWarmup,
} from './preloading';
export { matchKnownPath } from './routeMatcher';
export { getLoginRedirect, getReturnToPath, LOGIN_ROUTE, ERROR_ROUTE } from './returnTo';
