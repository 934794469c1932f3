/**
 * Turns the file list of the screen tree (`client/app`) into route records. The folder tree is the
 * only source of truth for routes: the run-time router and the build's route pages both come from
 * here, so a screen cannot exist in one and be missing from the other.
 *
 * File naming:
 * - "(name)" folders group routes without adding a URL segment;
 * - "[name]" files and folders are path parameters (":name" in the router);
 * - "index" is the screen of its folder's own path;
 * - "_layout" wraps every route in its folder and below;
 * - "+not-found" catches every path no other route matches.
 *
 * Plain TypeScript with no dependencies: it also runs inside the build (Node).
 */

export type RouteKind = 'layout' | 'screen' | 'not-found';

export interface RouteRecord {
  /** Path relative to the screen tree, with extension, e.g. "(protected)/(tabs)/r/[roomId].tsx". */
  file: string;
  kind: RouteKind;
  /**
   * Absolute router pattern: "/r/:roomId" for a screen, the folder's path for a layout ("/" for a
   * folder that adds only groups), "*" (below the folder's path) for the catch-all.
   */
  url: string;
  /** The screen shows at its enclosing layout's own path. */
  index: boolean;
  children: RouteRecord[];
}

/** A screen with the layouts that wrap it, innermost first (what its page must preload). */
export interface ScreenRoute {
  file: string;
  kind: Exclude<RouteKind, 'layout'>;
  url: string;
  layouts: string[];
}

const LAYOUT = '_layout';
const INDEX = 'index';
const NOT_FOUND = '+not-found';
const SCREEN_EXTENSION = /\.tsx$/;
const LITERAL = /^[A-Za-z0-9][A-Za-z0-9_-]*$/;
const GROUP = /^\(([A-Za-z0-9_-]+)\)$/;
const PARAM = /^\[([A-Za-z][A-Za-z0-9_]*)\]$/;

export class RouteTreeError extends Error {
  constructor(file: string, reason: string) {
    super(`Screen tree file "${file}": ${reason}`);
    this.name = 'RouteTreeError';
  }
}

export function isGroupSegment(segment: string): boolean {
  return GROUP.test(segment);
}

/** Splits a file path into checked segments (the last one without extension). */
function splitFile(file: string): string[] {
  if (!SCREEN_EXTENSION.test(file))
    throw new RouteTreeError(file, 'a screen file must end in .tsx');
  const segments = file.replace(SCREEN_EXTENSION, '').split('/');
  segments.forEach((segment, i) => {
    const last = i === segments.length - 1;
    const special = last && (segment === LAYOUT || segment === INDEX || segment === NOT_FOUND);
    const ok =
      special || LITERAL.test(segment) || PARAM.test(segment) || (!last && GROUP.test(segment));
    if (!ok) throw new RouteTreeError(file, `"${segment}" is not a valid route segment`);
  });
  return segments;
}

/** The URL pattern of folder segments: groups dropped, "[x]" becomes ":x". */
function urlOf(segments: readonly string[]): string {
  const parts = segments
    .filter((s) => !GROUP.test(s))
    .map((s) => {
      const param = PARAM.exec(s);
      return param ? `:${param[1]}` : s;
    });
  return '/' + parts.join('/');
}

function joinUrl(base: string, tail: string): string {
  return base === '/' ? `/${tail}` : `${base}/${tail}`;
}

interface Folder {
  files: Map<string, string>; // last segment -> file path
  folders: Map<string, Folder>;
}

function newFolder(): Folder {
  return { files: new Map(), folders: new Map() };
}

function compareNames(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

/**
 * Builds the route tree. Sibling order is stable (sorted by name) so the output does not depend
 * on the order the files were listed in; the router ranks routes by specificity anyway.
 */
export function buildRouteTree(files: readonly string[]): RouteRecord[] {
  const root = newFolder();
  const seenUrls = new Map<string, string>();
  for (const file of files) {
    const segments = splitFile(file);
    let folder = root;
    for (const segment of segments.slice(0, -1)) {
      let next = folder.folders.get(segment);
      if (!next) {
        next = newFolder();
        folder.folders.set(segment, next);
      }
      folder = next;
    }
    const name = segments[segments.length - 1] ?? '';
    if (folder.files.has(name)) throw new RouteTreeError(file, 'listed twice');
    folder.files.set(name, file);
  }

  const build = (folder: Folder, segments: string[], layoutUrl: string | null): RouteRecord[] => {
    const folderUrl = urlOf(segments);
    const layoutFile = folder.files.get(LAYOUT);
    const enclosingUrl = layoutFile ? folderUrl : layoutUrl;
    const routes: RouteRecord[] = [];
    for (const [name, file] of [...folder.files].sort(([a], [b]) => compareNames(a, b))) {
      if (name === LAYOUT) continue;
      let record: RouteRecord;
      if (name === NOT_FOUND) {
        record = {
          file,
          kind: 'not-found',
          url: joinUrl(folderUrl, '*'),
          index: false,
          children: [],
        };
      } else {
        const url = name === INDEX ? folderUrl : urlOf([...segments, name]);
        record = {
          file,
          kind: 'screen',
          url,
          index: name === INDEX && url === enclosingUrl,
          children: [],
        };
      }
      const clash = seenUrls.get(record.url);
      if (clash)
        throw new RouteTreeError(file, `its path ${record.url} is already served by "${clash}"`);
      seenUrls.set(record.url, file);
      routes.push(record);
    }
    for (const [name, sub] of [...folder.folders].sort(([a], [b]) => compareNames(a, b))) {
      routes.push(...build(sub, [...segments, name], enclosingUrl));
    }
    if (!layoutFile) return routes;
    return [{ file: layoutFile, kind: 'layout', url: folderUrl, index: false, children: routes }];
  };
  return build(root, [], null);
}

/** Every screen and catch-all of the tree with its layouts, innermost first. */
export function listScreenRoutes(tree: readonly RouteRecord[]): ScreenRoute[] {
  const out: ScreenRoute[] = [];
  const walk = (records: readonly RouteRecord[], layouts: string[]) => {
    for (const record of records) {
      if (record.kind === 'layout') walk(record.children, [record.file, ...layouts]);
      else out.push({ file: record.file, kind: record.kind, url: record.url, layouts });
    }
  };
  walk(tree, []);
  return out;
}

/**
 * The asset keys under which a screen's pre-rendered page is stored: the file's path as ".html",
 * once for every subset of its group folders (all groups first, none last), parameters keeping
 * their bracketed names. "(protected)/(tabs)/r/index.tsx" gives four keys, "(auth)/login.tsx"
 * two, "+not-found.tsx" one.
 */
export function pageKeysOf(file: string): string[] {
  const segments = splitFile(file);
  const groupPositions = segments.flatMap((s, i) => (GROUP.test(s) ? [i] : []));
  const keys: string[] = [];
  const combinations = 1 << groupPositions.length;
  for (let dropped = 0; dropped < combinations; dropped++) {
    const kept = segments.filter((_, i) => {
      const g = groupPositions.indexOf(i);
      return g < 0 || (dropped & (1 << g)) === 0;
    });
    keys.push(kept.join('/') + '.html');
  }
  return keys;
}
