import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { LOOK_AUDIT, saveScreenshot, type LookReport } from '../support/look';
import { APP_ORIGIN, ROOT } from '../support/paths';
import { waitFor } from '../support/process';
import { startService, type Service } from '../support/service';
import { launchShell, type ShellApp } from '../support/shell';
import { KEY, shellLook } from '../support/shell-look';
import {
  launchShellAgainst,
  submitProviderPage,
  waitForQuietNetwork,
} from '../support/shell-signin';

/** Every screen of the app with the element that says it is drawn. */
const SIGNED_IN_SCREENS: readonly [name: string, path: string, testId: string][] = [
  ['landing', '/', 'home-screen'],
  ['threads', '/r', 'thread-folder'],
  // Avery's own agent thread and a direct message of the demo data.
  ['room', '/r/7a1e0c55-9b2d-4c6e-8f10-000000000001', 'composer-area'],
  ['direct-messages', '/d', 'dms-index'],
  ['direct-message-room', '/d/7a1e0c55-9b2d-4c6e-8f10-000000000201', 'composer-area'],
  ['activities', '/n', 'activities'],
  ['replies', '/n/replies', 'pending-screen'],
  ['search', '/q', 'search-field'],
  ['bookmarks', '/b', 'bookmarks-search'],
  ['live-calls', '/live', 'pending-screen'],
  ['more', '/more', 'more-screen'],
  ['settings-account', '/settings/account', 'pending-screen'],
  ['settings-preferences', '/settings/preferences', 'preferences-screen'],
  ['settings-people', '/settings/people', 'member-row'],
  ['settings-connectors', '/settings/connectors', 'pending-screen'],
  ['settings-connections', '/settings/connections', 'pending-screen'],
  ['settings-workspace', '/settings/workspace', 'workspace-settings-screen'],
  ['profile', '/profile', 'profile-screen'],
  ['join', '/join?token=an-invitation', 'join-accept'],
  ['share', '/s/some-share', 'pending-screen'],
  ['not-found', '/no/such/screen', 'not-found-screen'],
  ['session-error', '/error', 'session-error-screen'],
];

/** The demo seed's owner of Harbor Labs: a picture, two workspaces, people to administer. */
const AVERY = 'avery@example.test';

// What a newcomer sees in the real shell: each screen once in light and once in dark, with real
// icons and pictures, a screenshot of each, and every control reachable from the keyboard.
// One launch walks the whole app in order; each step builds on the one before.
describe('desktop shell look', () => {
  let service: Service;
  let app: ShellApp;

  const { has, waitForTestId, press, screenshot, audit } = shellLook(() => app.session);
  const visit = async (urlPath: string, testId: string) => {
    await app.session.navigate(`${APP_ORIGIN}${urlPath}`);
    await waitForTestId(testId);
  };

  beforeAll(async () => {
    service = await startService({ seed: 'demo' });
    app = await launchShellAgainst(service);
  });
  afterAll(async () => {
    await app?.close();
    await service?.close();
  });

  it('draws the sign-in screen with the product logo', async () => {
    await waitForTestId('login-screen');
    const report = await audit('sign-in-light');
    expect(report.imageCount).toBe(1);
    expect(report.theme).toBe('light');
    expect(report.bodyBackground).toBe('rgb(255, 255, 255)');
  });

  it('gives the window the product icon and the desktop entry an Icon= that resolves', async () => {
    const tree = execFileSync('xwininfo', ['-root', '-tree'], { encoding: 'utf8' });
    const ids = [...tree.matchAll(/^\s*(0x[0-9a-f]+) "Nimbrel"/gm)].map((m) => m[1]!);
    expect(ids.length).toBeGreaterThan(0);
    const props = ids.map((id) =>
      execFileSync('xprop', ['-id', id, 'WM_CLASS', '_NET_WM_ICON'], {
        encoding: 'utf8',
        maxBuffer: 64 * 1024 * 1024,
      }),
    );
    const main = props.find((text) => text.includes('Icon ('));
    expect(main, 'a window with an icon').toBeDefined();
    // xprop draws each size it finds as "Icon (w x h):" followed by the picture.
    const sizes = [...main!.matchAll(/Icon \((\d+) x \1\)/g)].map((m) => Number(m[1]));
    // The largest may be left out where the display server takes only small requests.
    expect(sizes).toEqual(expect.arrayContaining([16, 32, 48, 128]));
    // The class ties the window to the desktop entry (StartupWMClass), and so to its Icon=.
    expect(main).toMatch(/WM_CLASS\(STRING\) = "[^"]*", "com\.vantorix\.nimbrel"/);

    const home = mkdtempSync(path.join(os.tmpdir(), 'nimbrel-desktop-entry-'));
    try {
      execFileSync('bash', [path.join(ROOT, 'tools/desktop/install.sh'), '/bin/true'], {
        env: { ...process.env, XDG_DATA_HOME: `${home}/data`, XDG_CONFIG_HOME: `${home}/config` },
        stdio: 'pipe',
      });
      const entry = readFileSync(`${home}/data/applications/com.vantorix.nimbrel.desktop`, 'utf8');
      const icon = /^Icon=(.+)$/m.exec(entry)?.[1];
      expect(icon).toBe('com.vantorix.nimbrel');
      expect(entry).toMatch(/^StartupWMClass=com\.vantorix\.nimbrel$/m);
      expect(existsSync(`${home}/data/icons/hicolor/512x512/apps/${icon}.png`)).toBe(true);
      expect(existsSync(`${home}/data/icons/hicolor/scalable/apps/${icon}.svg`)).toBe(true);
    } finally {
      rmSync(home, { recursive: true, force: true });
    }
  });

  it('signs in and shows the navigation bar with named SVG icons and the account picture', async () => {
    await app.session.execute(`document.querySelector('[data-testid="login-email"]').click();`);
    await submitProviderPage(app.session, service, AVERY);
    await waitForTestId('signed-in-area');
    await visit('/r', 'navigation-bar');
    const bar = await app.session.execute<{ id: string; name: string; svg: boolean }[]>(`
      return [...document.querySelectorAll('[data-testid="navigation-bar"] button')].map((b) => ({
        id: b.dataset.testid || '',
        name: b.getAttribute('aria-label') || '',
        svg: !!b.querySelector('svg'),
      }));`);
    expect(bar.map((item) => item.name)).toEqual(
      expect.arrayContaining([
        'New',
        'Search',
        'Threads',
        'DMs',
        'Activities',
        'More',
        'Avery Quinn',
      ]),
    );
    // Every item is named; the sections' items are drawn as icons, the account as its avatar.
    expect(bar.filter((item) => !item.name)).toEqual([]);
    expect(bar.filter((item) => item.id.startsWith('nav-') && !item.svg)).toEqual([]);
    // The avatar's picture comes from the stand-in and loads in the shell's own scheme.
    await waitFor('the account picture', () =>
      app.session.execute<boolean>(`
        const img = document.querySelector('[data-testid="account-menu-button"] img');
        return !!img && img.complete && img.naturalWidth > 0;`),
    );
  });

  it.each(SIGNED_IN_SCREENS)('light: %s (%s)', async (name, urlPath, testId) => {
    await visit(urlPath, testId);
    const report = await audit(`${name}-light`);
    expect(report.theme).toBe('light');
    expect(report.iconCount).toBeGreaterThan(0);
  });

  it('shows every person of People with their picture', async () => {
    await visit('/settings/people', 'member-row');
    const rows = await waitFor('every member picture', async () => {
      const counts = await app.session.execute<[number, number]>(`
        const rows = document.querySelectorAll('[data-testid="member-row"]');
        const shown = [...rows].filter((row) => {
          const img = row.querySelector('img');
          return img && img.complete && img.naturalWidth > 0;
        });
        return [rows.length, shown.length];`);
      return counts[0] > 1 && counts[0] === counts[1] ? counts[0] : undefined;
    });
    expect(rows).toBeGreaterThan(3);
  });

  it('shows notices over the screen and lets clicks through the rest of the toast area', async () => {
    await visit('/settings/workspace', 'workspace-name');
    const rename = (name: string) =>
      app.session.execute(
        `const input = document.querySelector('[data-testid="workspace-name"]');
         Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, args[0]);
         input.dispatchEvent(new Event('input', { bubbles: true }));
         document.querySelector('[data-testid="workspace-name-save"]').click();`,
        name,
      );
    await rename('Harbor Labs HQ');
    // A notice goes away after a few seconds unless pointed at; point at it from inside the page
    // as soon as it is drawn, so a slow machine cannot lose it between two driver calls.
    await app.session.execute(`
      for (let i = 0; i < 300; i++) {
        const toast = document.querySelector('[data-testid="toast"]');
        if (toast) {
          toast.dispatchEvent(new MouseEvent('mouseover', { bubbles: true }));
          return;
        }
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
      throw new Error('no notice after renaming the workspace');`);
    await audit('toast-light');
    const hit = await app.session.execute<{ besideIsNavigation: boolean; onToast: boolean }>(`
      const toast = document.querySelector('[data-testid="toast"]').getBoundingClientRect();
      const y = toast.top + toast.height / 2;
      return {
        besideIsNavigation: !!document.elementFromPoint(20, y)?.closest('[data-testid="navigation-bar"]'),
        onToast: !!document.elementFromPoint(toast.left + toast.width / 2, y)?.closest('[data-testid="toast"]'),
      };`);
    expect(hit).toEqual({ besideIsNavigation: true, onToast: true });
    await app.session.click('[data-testid="toast"] button');
    await waitFor('the notice to close', async () => !(await has('toast')));
    // Off the notices' row, so the next notice is not held by a resting pointer.
    await app.session.command('POST', '/actions', {
      actions: [
        {
          type: 'pointer',
          id: 'mouse',
          actions: [{ type: 'pointerMove', origin: 'viewport', x: 600, y: 600 }],
        },
      ],
    });
    await rename('Harbor Labs');
    await waitFor('the old name back', () =>
      app.session.execute<boolean>(
        `return document.querySelector('[data-testid="workspace-name-save"]')?.disabled === true;`,
      ),
    );
  });

  it('reaches every control of a screen by keyboard, each named and with a visible focus ring', async () => {
    await visit('/settings/people', 'member-row');
    await app.session.execute('document.activeElement?.blur(); window.focus();');
    type Stop = { id: string; name: string; outline: string; seen: boolean };
    const stops: Stop[] = [];
    for (let i = 0; i < 120; i++) {
      await press(KEY.tab);
      // Each element is marked when first reached, so rows that share a test id and a name (the
      // side panel's room rows) are told apart, and a wrap back to a marked one ends the walk.
      const stop = await app.session.execute<Stop>(`
        const el = document.activeElement;
        if (!el || el === document.body) return { id: 'body', name: '', outline: '', seen: false };
        const style = getComputedStyle(el);
        const seen = el.dataset.walked === '1';
        el.dataset.walked = '1';
        return {
          seen,
          id: el.dataset.testid || el.getAttribute('role') || el.tagName.toLowerCase(),
          name: (el.getAttribute('aria-label') || el.textContent || el.labels?.[0]?.textContent || '').trim(),
          outline: style.outlineStyle + ' ' + style.outlineWidth,
        };`);
      // Past the last control focus wraps to the document or back to the first stop.
      if (stop.id === 'body' || stop.seen) {
        if (stops.length > 0) break;
        continue;
      }
      stops.push(stop);
    }
    const ids = stops.map((s) => s.id);
    for (const expected of [
      'nav-compose',
      'nav-search',
      'nav-threads',
      'nav-more',
      'account-menu-button',
      'member-search',
      'member-menu-button',
    ]) {
      expect(ids, ids.join(' ')).toContain(expected);
    }
    expect(stops.filter((s) => !s.name)).toEqual([]);
    expect(stops.filter((s) => s.outline !== 'solid 2px')).toEqual([]);
  });

  it('opens menus and dialogs from the keyboard and returns focus when they close', async () => {
    await visit('/settings/people', 'member-row');
    await screenshotOf('account-menu', async () => {
      await app.session.click('[data-testid="account-menu-button"]');
      await waitForTestId('account-menu-panel');
    });
    await press(KEY.escape);

    // A member's menu, then "Manage" in it: the dialog takes the focus and gives it back.
    await app.session.execute(
      `document.querySelector('[data-member-email="mateo@example.test"] [data-testid="member-menu-button"]').focus();`,
    );
    await press(KEY.enter);
    await waitForTestId('member-action-manage');
    await screenshot('member-menu-light');
    await app.session.execute(
      `document.querySelector('[data-testid="member-action-manage"]').focus();`,
    );
    await press(KEY.enter);
    await waitForTestId('manage-membership');
    await audit('manage-membership-dialog-light');
    // The panel ends where its content does: no blank band under the buttons. WebKit counts a
    // fieldset's rendered legend twice once the page has been laid out again (here after the
    // workspace rename above), so the kit floats its legends.
    const blankBelow = await app.session.execute<number>(`
      const panel = document.querySelector('[data-testid="manage-membership"]');
      const actions = panel.querySelector('[data-testid="manage-save"]').parentElement;
      return panel.getBoundingClientRect().bottom - actions.getBoundingClientRect().bottom -
        parseFloat(getComputedStyle(panel).paddingBottom);`);
    expect(Math.abs(blankBelow)).toBeLessThan(1);
    expect(
      await app.session.execute<boolean>(
        `return !!document.activeElement?.closest('[data-testid="manage-membership"]');`,
      ),
    ).toBe(true);
    await press(KEY.escape);
    await waitFor('the dialog to close', async () => !(await has('manage-membership')));
    expect(
      await app.session.execute<string | null>(
        `return document.activeElement?.closest('[data-member-email]')?.dataset.memberEmail ?? null;`,
      ),
    ).toBe('mateo@example.test');
  });

  it('switches to dark in Preferences and every screen follows', { timeout: 600_000 }, async () => {
    await visit('/settings/preferences', 'color-mode-picker');
    await app.session.execute(`
      const picker = document.querySelector('[data-testid="color-mode-picker"]');
      picker.value = 'dark';
      picker.dispatchEvent(new Event('change', { bubbles: true }));`);
    await waitFor('the dark theme', () =>
      app.session.execute<boolean>(`return document.documentElement.dataset.theme === 'dark';`),
    );
    for (const [name, urlPath, testId] of SIGNED_IN_SCREENS) {
      await visit(urlPath, testId);
      const report = await audit(`${name}-dark`);
      expect(report.theme, name).toBe('dark');
      expect(report.bodyBackground, name).toBe('rgb(25, 25, 25)');
    }
    await visit('/settings/people', 'member-row');
    await screenshotOf('account-menu', async () => {
      await app.session.click('[data-testid="account-menu-button"]');
      await waitForTestId('account-menu-panel');
    });
    await press(KEY.escape);
  });

  /** Runs `open`, then keeps a screenshot of what it opened under the current theme's name. */
  async function screenshotOf(name: string, open: () => Promise<void>) {
    await open();
    const theme = await app.session.execute<string>(
      'return document.documentElement.dataset.theme;',
    );
    await audit(`${name}-${theme}`);
  }
});

// With no choice stored, the window follows the desktop's preference from the first screen.
describe('desktop shell look with a dark desktop', () => {
  let app: ShellApp;

  beforeAll(async () => {
    app = await launchShell([], { GTK_THEME: 'Adwaita:dark' });
  });
  afterAll(async () => {
    await app?.close();
  });

  it('draws the sign-in screen dark', async () => {
    await waitFor(
      'the sign-in screen',
      () =>
        app.session.execute<boolean>(
          `return !!document.querySelector('[data-testid="login-screen"]');`,
        ),
      30_000,
    );
    await waitForQuietNetwork(app.session);
    const report = await app.session.execute<LookReport>(LOOK_AUDIT);
    const png = await app.session.command<string>('GET', '/screenshot');
    saveScreenshot('shell-sign-in-dark', Buffer.from(png, 'base64'));
    expect(report.theme).toBe('dark');
    expect(report.bodyBackground).toBe('rgb(25, 25, 25)');
    expect(report.brokenImages).toEqual([]);
  });
});
