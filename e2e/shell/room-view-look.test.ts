import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { APP_ORIGIN } from '../support/paths';
import { waitFor } from '../support/process';
import { startService, type Service } from '../support/service';
import type { ShellApp } from '../support/shell';
import { launchShellAgainst, submitProviderPage } from '../support/shell-signin';
import { KEY, shellLook } from '../support/shell-look';

const AVERY = 'avery@example.test';
// Avery's channel in Harbor Labs: owner, so every entry of the menu is there.
const LAUNCH = '7a1e0c55-9b2d-4c6e-8f10-000000000101';

// The room header, its menu, each room dialog and the side panel in the real shell, light and
// dark, checked for named controls and real icons, with a screenshot of each.
describe('room view look in the shell', () => {
  let service: Service;
  let app: ShellApp;

  const { has, waitForTestId, press, audit } = shellLook(() => app.session, 'room-view-');
  const escape = () => press(KEY.escape);
  const fromMenu = async (action: string, dialog: string) => {
    await app.session.click('[data-testid="room-menu-button"]');
    await waitForTestId(`room-action-${action}`);
    await app.session.click(`[data-testid="room-action-${action}"]`);
    await waitForTestId(dialog);
  };

  /** The header, the menu, every dialog and the files panel under the current theme. */
  const walk = async (theme: 'light' | 'dark') => {
    await app.session.navigate(`${APP_ORIGIN}/r/${LAUNCH}`);
    await waitForTestId('room-header');
    await waitFor('the room name', () =>
      app.session.execute<boolean>(
        `return document.querySelector('[data-testid="room-title"]')?.textContent === 'product-launch';`,
      ),
    );
    expect((await audit(`header-${theme}`)).theme).toBe(theme);

    await app.session.click('[data-testid="room-menu-button"]');
    await waitForTestId('room-menu');
    await audit(`menu-${theme}`);
    await escape();
    await waitFor('the menu to close', async () => !(await has('room-menu')));

    for (const [action, dialog] of [
      ['rename', 'rename-room-dialog'],
      ['settings', 'room-settings-dialog'],
      ['delete', 'delete-room-dialog'],
    ] as const) {
      await fromMenu(action, dialog);
      await audit(`${action}-dialog-${theme}`);
      await escape();
      await waitFor(`${dialog} to close`, async () => !(await has(dialog)));
    }

    await app.session.click('[data-testid="sidebar-new"]');
    await waitForTestId('sidebar-new-channel');
    await app.session.click('[data-testid="sidebar-new-channel"]');
    await waitForTestId('create-room-dialog');
    await audit(`create-dialog-${theme}`);
    await escape();
    await waitFor('the create dialog to close', async () => !(await has('create-room-dialog')));

    await app.session.click('[data-testid="room-files"]');
    await waitForTestId('room-panel');
    await audit(`files-panel-${theme}`);
    await app.session.click('[data-testid="room-panel-close"]');

    // The threads folder's search finds rooms by name and messages by their words.
    await app.session.navigate(`${APP_ORIGIN}/r`);
    await waitForTestId('thread-folder-search');
    await app.session.type('[data-testid="thread-folder-search"]', 'findings');
    await waitForTestId('list-search-result');
    await audit(`folder-search-${theme}`);
  };

  beforeAll(async () => {
    service = await startService({ seed: 'demo' });
    app = await launchShellAgainst(service);
  });
  afterAll(async () => {
    await app?.close();
    await service?.close();
  });

  it(
    'draws the header, menu, dialogs and panel in light and dark',
    { timeout: 300_000 },
    async () => {
      await waitForTestId('login-screen');
      await app.session.execute(`document.querySelector('[data-testid="login-email"]').click();`);
      await submitProviderPage(app.session, service, AVERY);
      await waitForTestId('signed-in-area');
      await walk('light');

      await app.session.navigate(`${APP_ORIGIN}/settings/preferences`);
      await waitForTestId('color-mode-picker');
      await app.session.execute(`
      const picker = document.querySelector('[data-testid="color-mode-picker"]');
      picker.value = 'dark';
      picker.dispatchEvent(new Event('change', { bubbles: true }));`);
      await waitFor('the dark theme', () =>
        app.session.execute<boolean>(`return document.documentElement.dataset.theme === 'dark';`),
      );
      await walk('dark');
    },
  );
});
