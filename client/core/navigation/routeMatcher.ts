/**
 * Matches a requested path against the known screen paths. Parameters are ":name" (router form)
 * or "[name]" (file form) on either side, so "/r/[roomId]" can name the room screen itself.
 */

function segmentsOf(path: string): string[] {
  const bare = path.replace(/[?#].*$/s, '');
  return bare.split('/').filter((s) => s !== '');
}

const isParam = (segment: string) => segment.startsWith(':') || /^\[.+\]$/.test(segment);

/**
 * The known path that serves `path`: a known path matches when it has no more segments than the
 * requested one and each of its segments equals the requested segment or either is a parameter.
 * The longest match wins, then the one with the most literal segments. A parameter in the request
 * names the known path's parameter at that place, so there a known parameter counts as the exact
 * fit ("/n/[notificationId]/r/[roomId]" is the notification screen, not "/n/replies/r/:roomId").
 */
export function matchKnownPath(path: string, knownPaths: readonly string[]): string | undefined {
  const requested = segmentsOf(path);
  let best: { path: string; length: number; literals: number } | undefined;
  for (const known of knownPaths) {
    const segments = segmentsOf(known);
    if (segments.length > requested.length) continue;
    const fits = segments.every(
      (s, i) => s === requested[i] || isParam(s) || isParam(requested[i] ?? ''),
    );
    if (!fits) continue;
    const literals = segments.filter((s, i) =>
      isParam(requested[i] ?? '') ? isParam(s) : !isParam(s),
    ).length;
    if (
      !best ||
      segments.length > best.length ||
      (segments.length === best.length && literals > best.literals)
    ) {
      best = { path: known, length: segments.length, literals };
    }
  }
  return best?.path;
}

/** Known paths that extend `sectionPath` by at least one segment. */
export function childPathsOf(sectionPath: string, knownPaths: readonly string[]): string[] {
  const section = segmentsOf(sectionPath);
  return knownPaths.filter((known) => {
    const segments = segmentsOf(known);
    return segments.length > section.length && section.every((s, i) => segments[i] === s);
  });
}
