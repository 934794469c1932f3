import type { Browser, Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import type { Service } from '../support/service';
import { signedInPeople } from '../support/web-people';
import type { ClientSite } from '../support/web-stack';
import { useWebSuite } from '../support/web-suite';

// Rooms of the stand-in's demo seed in Harbor Labs.
const AVERY = 'avery@example.test';
const PRIYA = 'priya@example.test';
const RESEARCH = '7a1e0c55-9b2d-4c6e-8f10-000000000001'; // Avery's private thread
const PARTNERSHIP = '7a1e0c55-9b2d-4c6e-8f10-000000000102'; // Avery owns it, Priya is a member
const LONG = { timeout: 20_000 };

describe('room header, menu, dialogs and panel (web build against the stand-in)', () => {
  let browser: Browser;
  let site: ClientSite;
  let service: Service;
  const people = signedInPeople(() => ({ browser, site, service }));
  const as = (email: string, path: string) => people.as(email, path);

  const api = async (token: string, path: string, init: RequestInit = {}) => {
    const res = await fetch(`${service.origin}/api/v1${path}`, {
      ...init,
      headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
    });
    return { status: res.status, body: (await res.json()) as Record<string, unknown> };
  };

  const openMenu = async (page: Page) => {
    await page.getByTestId('room-menu-button').click();
    await page.getByTestId('room-menu').waitFor(LONG);
  };

  useWebSuite((suite) => {
    ({ site, service, browser } = suite);
  });

  it('a private thread shows a lock; the panel opens in the address without dropping other keys', async () => {
    const { page } = await as(AVERY, `/r/${RESEARCH}?hint=kept`);
    // Wide enough for the panel to stand beside the room rather than over it.
    await page.setViewportSize({ width: 1600, height: 1000 });
    await page.getByTestId('room-title').filter({ hasText: 'Q3 research notes' }).waitFor(LONG);
    await expect
      .poll(() => page.getByTestId('room-title-icon').getAttribute('data-icon'), LONG)
      .toBe('lock');
    await page.getByTestId('room-files').click();
    await page.locator('[data-testid="room-panel"][data-panel="files"]').waitFor(LONG);
    await expect.poll(() => new URL(page.url()).search, LONG).toBe('?hint=kept&panel=files');
    // Half the window at first; the arrow keys move its edge within a quarter to three quarters.
    const edge = page.getByTestId('room-panel-resize');
    await expect(edge.getAttribute('aria-valuenow')).resolves.toBe('50');
    await edge.focus();
    for (let i = 0; i < 8; i += 1) await page.keyboard.press('ArrowLeft');
    await expect(edge.getAttribute('aria-valuenow')).resolves.toBe('75');
    const width = await page.getByTestId('room-panel').evaluate((el) => el.clientWidth);
    expect(Math.round((width / 1600) * 100)).toBe(75);
    // The private thread's menu has no leave entry, but its owner may delete it.
    await openMenu(page);
    await expect(page.getByTestId('room-action-leave').count()).resolves.toBe(0);
    await expect(page.getByTestId('room-action-delete').count()).resolves.toBe(1);
    // Escape closes the menu only; the panel stays open.
    await page.keyboard.press('Escape');
    await page.getByTestId('room-menu').waitFor({ state: 'detached', ...LONG });
    await expect(page.getByTestId('room-panel').count()).resolves.toBe(1);
    await page.getByTestId('room-panel-close').click();
    await expect.poll(() => new URL(page.url()).search, LONG).toBe('?hint=kept');
  });

  it('renames and changes settings by keyboard; the model is read back as the default agent', async () => {
    const avery = await as(AVERY, '/r');
    const created = await api(avery.token(), '/channels', {
      method: 'POST',
      body: JSON.stringify({ name: 'Keyboard walk', message: '', is_thread: true }),
    });
    const roomId = created.body.channel_id as string;
    const { page } = await as(AVERY, `/r/${roomId}`);
    await page.getByTestId('room-title').filter({ hasText: 'Keyboard walk' }).waitFor(LONG);

    // Rename, by keyboard from the menu button.
    await page.getByTestId('room-menu-button').focus();
    await page.keyboard.press('Enter');
    await page.getByTestId('room-menu').waitFor(LONG);
    await page.getByTestId('room-action-rename').focus();
    await page.keyboard.press('Enter');
    const rename = page.getByTestId('rename-room-dialog');
    await rename.getByTestId('room-name-input').waitFor(LONG);
    await rename.getByTestId('room-name-input').fill('Keyboard walk renamed');
    await page.keyboard.press('Enter');
    await rename.waitFor({ state: 'detached', ...LONG });
    await page.getByTestId('room-title').filter({ hasText: 'Keyboard walk renamed' }).waitFor(LONG);

    // Settings: Escape closes the dialog and nothing else.
    await openMenu(page);
    await page.getByTestId('room-action-settings').click();
    const settings = page.getByTestId('room-settings-dialog');
    await settings.waitFor(LONG);
    await page.keyboard.press('Escape');
    await settings.waitFor({ state: 'detached', ...LONG });
    await expect(page.getByTestId('room-screen').count()).resolves.toBe(1);

    await openMenu(page);
    await page.getByTestId('room-action-settings').click();
    await settings.waitFor(LONG);
    await settings.getByTestId('settings-model-nimbrelagent-max').check();
    await settings.getByTestId('settings-save').click();
    await settings.waitFor({ state: 'detached', ...LONG });
    const meta = await api(avery.token(), `/channels/${roomId}/meta`);
    const saved = meta.body.meta as {
      name: string;
      channel_settings: { agent_settings: { default_agent: string } };
    };
    expect(saved.name).toBe('Keyboard walk renamed');
    expect(saved.channel_settings.agent_settings.default_agent).toBe('nimbrelagent-max');
  });

  it('a member sees the permission text instead of the name field, and no delete entry', async () => {
    const { page } = await as(PRIYA, `/r/${PARTNERSHIP}`);
    await page.getByTestId('room-title').filter({ hasText: 'Northwind partnership' }).waitFor(LONG);
    await openMenu(page);
    await expect(page.getByTestId('room-action-delete').count()).resolves.toBe(0);
    await page.getByTestId('room-action-rename').click();
    const rename = page.getByTestId('rename-room-dialog');
    await rename.getByTestId('rename-no-permission').waitFor(LONG);
    await expect(rename.getByTestId('room-name-input').count()).resolves.toBe(0);
    await expect(rename.getByTestId('rename-room-submit').isDisabled()).resolves.toBe(true);
  });

  it('creates a thread from the New menu and deletes it, leaving to the list', async () => {
    const { page } = await as(AVERY, '/r');
    await page.getByTestId('sidebar-new').click();
    await page.getByTestId('sidebar-new-thread').click();
    const create = page.getByTestId('create-room-dialog');
    await create.getByTestId('room-name-input').fill('Made from the menu');
    await create.getByTestId('create-room-submit').click();
    await page.waitForURL(/\/r\/[^/?]+/, LONG);
    await page.getByTestId('room-title').filter({ hasText: 'Made from the menu' }).waitFor(LONG);
    const roomId = new URL(page.url()).pathname.split('/')[2]!;

    await openMenu(page);
    await page.getByTestId('room-action-delete').click();
    const dialog = page.getByTestId('delete-room-dialog');
    await dialog.waitFor(LONG);
    await expect.poll(() => dialog.getByTestId('delete-room-submit').isEnabled(), LONG).toBe(true);
    await dialog.getByTestId('delete-room-submit').click();
    await page.waitForURL(`${site.origin}/r`, LONG);
    const meta = await api(people.get(AVERY).token(), `/channels/${roomId}/meta`);
    expect([403, 404]).toContain(meta.status);
  });
});
