import { getHostBridge } from '../host/hostBridge';

/** Where the client runs. Inside the desktop shell only macOS and Windows occur. */
export enum EPlatform {
  IOS = 'ios',
  ANDROID = 'android',
  WEB = 'web',
  MACOS = 'macos',
  WINDOWS = 'windows',
}

/** The shell injects its bridge object before any page script runs; browsers never have it. */
export function hasHostBridge(scope: object = globalThis): boolean {
  return getHostBridge(scope) !== undefined;
}

/**
 * The desktop platform named by a user-agent text. Shell builds exist only for macOS and Windows,
 * so anything unrecognised (including a phone or tablet text) is treated as macOS.
 */
export function desktopPlatformFromUserAgent(userAgent: string, maxTouchPoints: number): EPlatform {
  const ua = userAgent.toLowerCase();
  if (ua.includes('macintosh') && maxTouchPoints === 0) return EPlatform.MACOS;
  if (ua.includes('win')) return EPlatform.WINDOWS;
  return EPlatform.MACOS;
}

export function getRunningPlatform(): EPlatform {
  if (!hasHostBridge()) return EPlatform.WEB;
  return desktopPlatformFromUserAgent(navigator.userAgent, navigator.maxTouchPoints ?? 0);
}

export const isDesktop = (platform = getRunningPlatform()): boolean =>
  platform === EPlatform.MACOS || platform === EPlatform.WINDOWS;

export const isWeb = (platform = getRunningPlatform()): boolean => platform === EPlatform.WEB;

export const isMobile = (platform = getRunningPlatform()): boolean =>
  platform === EPlatform.IOS || platform === EPlatform.ANDROID;

/** macOS in the shell, or a browser on a Mac (for shortcut labels and key handling). */
export function isMacOS(platform = getRunningPlatform()): boolean {
  if (platform === EPlatform.MACOS) return true;
  return platform === EPlatform.WEB && /macintosh|mac os x/i.test(navigator.userAgent);
}

export function isTouchDevice(platform = getRunningPlatform()): boolean {
  return isMobile(platform) || window.matchMedia?.('(pointer: coarse)').matches === true;
}
