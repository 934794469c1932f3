/**
 * A return path after sign-in, accepted only when it stays inside the app: it must start with a
 * single "/" (not "//" or "/\", which browsers read as another host). Anything else gives "/",
 * so a crafted sign-in link cannot send the user to a foreign page.
 */
export function safeReturnTo(path: unknown): string {
  if (typeof path !== 'string' || !path.startsWith('/')) return '/';
  if (path.startsWith('//') || path.startsWith('/\\')) return '/';
  // Control characters and backslashes are dropped or rewritten by URL parsers in ways that can
  // turn a path into a host; no real route contains them.
  for (const char of path) {
    const code = char.charCodeAt(0);
    if (code < 0x20 || code === 0x7f || char === '\\') return '/';
  }
  return path;
}
