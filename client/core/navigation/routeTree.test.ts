import { describe, expect, it } from 'vitest';
import { buildRouteTree, listScreenRoutes, pageKeysOf, type RouteRecord } from './routeTree';

/** The tree as "kind url [index]" lines, indented by depth: easy to read in a failure. */
function outline(records: readonly RouteRecord[], depth = 0): string[] {
  return records.flatMap((r) => [
    `${'  '.repeat(depth)}${r.kind} ${r.url}${r.index ? ' index' : ''} <${r.file}>`,
    ...outline(r.children, depth + 1),
  ]);
}

describe('buildRouteTree', () => {
  it('nests screens in their layouts, strips groups and turns brackets into parameters', () => {
    const files = [
      '(protected)/(tabs)/r/[roomId].tsx',
      '_layout.tsx',
      '+not-found.tsx',
      '(auth)/login.tsx',
      '(protected)/_layout.tsx',
      '(protected)/index.tsx',
      '(protected)/(tabs)/_layout.tsx',
      '(protected)/(tabs)/r/_layout.tsx',
      '(protected)/(tabs)/r/index.tsx',
      '(protected)/(tabs)/q/index.tsx',
      '(protected)/(tabs)/n/[notificationId]/r/[roomId].tsx',
      '(public)/s/[shareId].tsx',
    ];
    expect(outline(buildRouteTree(files))).toEqual([
      'layout / <_layout.tsx>',
      '  not-found /* <+not-found.tsx>',
      '  screen /login <(auth)/login.tsx>',
      '  layout / <(protected)/_layout.tsx>',
      '    screen / index <(protected)/index.tsx>',
      '    layout / <(protected)/(tabs)/_layout.tsx>',
      '      screen /n/:notificationId/r/:roomId <(protected)/(tabs)/n/[notificationId]/r/[roomId].tsx>',
      // A folder without a layout contributes a plain path, not an index route.
      '      screen /q <(protected)/(tabs)/q/index.tsx>',
      '      layout /r <(protected)/(tabs)/r/_layout.tsx>',
      '        screen /r/:roomId <(protected)/(tabs)/r/[roomId].tsx>',
      '        screen /r index <(protected)/(tabs)/r/index.tsx>',
      '  screen /s/:shareId <(public)/s/[shareId].tsx>',
    ]);
  });

  it('lists each screen with its layouts innermost first', () => {
    const tree = buildRouteTree([
      '_layout.tsx',
      '(protected)/_layout.tsx',
      '(protected)/(tabs)/_layout.tsx',
      '(protected)/(tabs)/n/_layout.tsx',
      '(protected)/(tabs)/n/replies/_layout.tsx',
      '(protected)/(tabs)/n/replies/r/[roomId].tsx',
      '(auth)/login.tsx',
    ]);
    expect(listScreenRoutes(tree)).toEqual([
      { file: '(auth)/login.tsx', kind: 'screen', url: '/login', layouts: ['_layout.tsx'] },
      {
        file: '(protected)/(tabs)/n/replies/r/[roomId].tsx',
        kind: 'screen',
        url: '/n/replies/r/:roomId',
        layouts: [
          '(protected)/(tabs)/n/replies/_layout.tsx',
          '(protected)/(tabs)/n/_layout.tsx',
          '(protected)/(tabs)/_layout.tsx',
          '(protected)/_layout.tsx',
          '_layout.tsx',
        ],
      },
    ]);
  });

  it.each([
    [['r/room id.tsx'], /not a valid route segment/],
    [['r/index.ts'], /must end in \.tsx/],
    [['(g)/_layout/x.tsx'], /not a valid route segment/],
    [['r/(g).tsx'], /not a valid route segment/],
    [['(a)/login.tsx', '(b)/login.tsx'], /\/login is already served by "\(a\)\/login\.tsx"/],
    [['r/index.tsx', 'r/index.tsx'], /listed twice/],
  ])('rejects %j', (files, message) => {
    expect(() => buildRouteTree(files)).toThrow(message);
  });
});

describe('pageKeysOf', () => {
  it.each([
    [
      '(protected)/(tabs)/r/[roomId].tsx',
      [
        '(protected)/(tabs)/r/[roomId].html',
        '(tabs)/r/[roomId].html',
        '(protected)/r/[roomId].html',
        'r/[roomId].html',
      ],
    ],
    ['(protected)/(tabs)/n/replies/index.tsx', expect.arrayContaining(['n/replies/index.html'])],
    ['(protected)/index.tsx', ['(protected)/index.html', 'index.html']],
    ['(public)/s/[shareId].tsx', ['(public)/s/[shareId].html', 's/[shareId].html']],
    ['+not-found.tsx', ['+not-found.html']],
  ])('%s', (file, keys) => {
    expect(pageKeysOf(file)).toEqual(keys);
  });
});
