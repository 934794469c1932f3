import { expect } from 'vitest';
import { LOOK_AUDIT, saveScreenshot, type LookReport } from './look';
import { waitFor } from './process';
import { waitForQuietNetwork } from './shell-signin';
import type { Session } from './webdriver';

// W3C WebDriver key codes.
export const KEY = { tab: '\uE004', enter: '\uE007', escape: '\uE00C' } as const;

/**
 * What the look tests do in the real shell, bound to a session that exists only once the file's
 * `beforeAll` has launched the app. Screenshots are saved as `shell-<prefix><name>`.
 */
export function shellLook(session: () => Session, prefix = '') {
  const has = (testId: string) =>
    session().execute<boolean>(`return !!document.querySelector('[data-testid="${testId}"]');`);
  const waitForTestId = (testId: string) =>
    waitFor(`[data-testid="${testId}"]`, () => has(testId), 30_000);
  const press = (key: string) =>
    session().command('POST', '/actions', {
      actions: [
        {
          type: 'key',
          id: 'keyboard',
          actions: [
            { type: 'keyDown', value: key },
            { type: 'keyUp', value: key },
          ],
        },
      ],
    });
  const screenshot = async (name: string) => {
    const png = await session().command<string>('GET', '/screenshot');
    saveScreenshot(`shell-${prefix}${name}`, Buffer.from(png, 'base64'));
  };
  /** Checks what is on screen now (real icons and pictures, named controls) and keeps a screenshot. */
  const audit = async (name: string): Promise<LookReport> => {
    await waitForQuietNetwork(session());
    const report = await session().execute<LookReport>(LOOK_AUDIT);
    await screenshot(name);
    expect.soft(report.brokenImages, `${name}: broken images`).toEqual([]);
    expect.soft(report.nonSvgIcons, `${name}: icons not drawn as SVG`).toEqual([]);
    expect.soft(report.glyphs, `${name}: glyphs standing in for icons`).toEqual([]);
    expect.soft(report.unnamedControls, `${name}: controls without a name`).toEqual([]);
    return report;
  };
  return { has, waitForTestId, press, screenshot, audit };
}
