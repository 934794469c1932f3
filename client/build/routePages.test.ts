import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { listAppFiles } from './appFiles';
import { listPageKeys } from './routePages';

const appDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../app');

const SECTION_ROUTES = [
  'b/[bookmarkId]/r/[roomId]',
  'b/index',
  'd/[roomId]',
  'd/index',
  'live/[roomId]',
  'live/index',
  'more/index',
  'n/[notificationId]/r/[roomId]',
  'n/index',
  'n/replies/index',
  'r/[roomId]',
  'r/index',
  'n/replies/r/[roomId]',
  'q/index',
  'q/r/[roomId]',
  'settings/account',
  'settings/connections',
  'settings/connectors',
  'settings/index',
  'settings/people',
  'settings/preferences',
  'settings/workspace',
  'workspace/connectors',
  'workspace/index',
  'workspace/people',
  'workspace/settings',
];

// The shell stores the build folder as its asset table, so this is the exact set of page keys
// it can serve.
describe('page keys of the screen tree', () => {
  it('are the section pages under four keys, the other pages with and without group', () => {
    const sectionKeys = SECTION_ROUTES.flatMap((r) =>
      ['(protected)/(tabs)/', '(protected)/', '(tabs)/', ''].map((prefix) => `${prefix}${r}.html`),
    );
    const otherKeys = [
      'index.html',
      '(protected)/index.html',
      'join.html',
      '(protected)/join.html',
      'profile.html',
      '(protected)/profile.html',
      'login.html',
      '(auth)/login.html',
      'error.html',
      '(auth)/error.html',
      's/[shareId].html',
      '(public)/s/[shareId].html',
      '+not-found.html',
    ];
    const keys = listPageKeys(listAppFiles(appDir));
    expect(SECTION_ROUTES).toHaveLength(26);
    expect(keys).toHaveLength(117); // 104 section keys + 13; the development-only site map is left out
    expect(keys).toEqual([...sectionKeys, ...otherKeys].sort());
  });
});
