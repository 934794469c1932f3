import { useEffect } from 'react';
import {
  schedulePreloadChildRouteBundles,
  schedulePreloadHotRouteBundles,
  schedulePreloadMarkdownParser,
} from './preloading';

/** The section a path belongs to: its first segment ("/r/abc" is in "/r"). */
export function sectionOf(pathname: string): string {
  const first = pathname.split('/').find((s) => s !== '');
  return first ? `/${first}` : '/';
}

/**
 * The hot screens and the Markdown parser once the sections are first shown, and each entered
 * section's own screens at the next idle moment.
 */
export function useSectionPreloading(pathname: string): void {
  const section = sectionOf(pathname);
  useEffect(() => {
    schedulePreloadHotRouteBundles();
    schedulePreloadMarkdownParser();
  }, []);
  useEffect(() => {
    if (section !== '/') schedulePreloadChildRouteBundles(section);
  }, [section]);
}
