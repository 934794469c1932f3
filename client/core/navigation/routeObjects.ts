import type { ComponentType } from 'react';
import type { RouteObject } from 'react-router';
import type { RouteRecord } from './routeTree';

/** What a screen or layout file exports: its component as the default export. */
export interface ScreenModule {
  default: ComponentType;
}

export type ScreenLoader = () => Promise<ScreenModule>;

/**
 * Turns route records into router route objects whose components load on first use, so every
 * screen and layout is its own chunk. Layouts that add only groups are pathless.
 */
export function toRouteObjects(
  records: readonly RouteRecord[],
  loaders: Readonly<Record<string, ScreenLoader>>,
  parentUrl = '/',
): RouteObject[] {
  return records.map((record) => {
    const loader = loaders[record.file];
    if (!loader) throw new Error(`No module loader for screen tree file "${record.file}"`);
    const lazy = async () => ({ Component: (await loader()).default });
    if (record.kind === 'layout') {
      return {
        id: record.file,
        path: record.url === parentUrl ? undefined : record.url,
        lazy,
        children: toRouteObjects(record.children, loaders, record.url),
      };
    }
    if (record.index) return { id: record.file, index: true, lazy };
    return { id: record.file, path: record.url, lazy };
  });
}
