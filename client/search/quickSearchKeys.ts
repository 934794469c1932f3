/** Whether the keyboard's command key is ⌘ (Apple systems) rather than Ctrl. */
export function usesCommandKey(platform: string = globalThis.navigator?.platform ?? ''): boolean {
  return /mac|iphone|ipad/i.test(platform);
}

/** Cmd+K on Apple systems, Ctrl+K elsewhere; never with Shift or Alt. */
export function isQuickSearchShortcut(
  event: Pick<KeyboardEvent, 'key' | 'metaKey' | 'ctrlKey' | 'shiftKey' | 'altKey'>,
  mac: boolean = usesCommandKey(),
): boolean {
  if (event.key.toLowerCase() !== 'k' || event.shiftKey || event.altKey) return false;
  return mac ? event.metaKey && !event.ctrlKey : event.ctrlKey && !event.metaKey;
}
