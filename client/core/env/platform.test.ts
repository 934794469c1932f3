import { describe, expect, it } from 'vitest';
import { desktopPlatformFromUserAgent, EPlatform } from './platform';

describe('desktopPlatformFromUserAgent', () => {
  it.each([
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15', 0, EPlatform.MACOS],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Edg/130', 0, EPlatform.WINDOWS],
    ['Mozilla/5.0 (iPad; CPU OS 17_0 like Mac OS X) AppleWebKit/605.1.15', 5, EPlatform.MACOS],
    ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15', 0, EPlatform.MACOS],
  ])('%s', (ua, touchPoints, platform) => {
    expect(desktopPlatformFromUserAgent(ua, touchPoints)).toBe(platform);
  });
});
