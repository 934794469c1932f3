import type { Browser, Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import type { Service } from '../support/service';
import {
  openRoomPage,
  sendFromComposer,
  signInOnSite,
  type ClientSite,
} from '../support/web-stack';
import { useWebSuite } from '../support/web-suite';

// Editing one's own message from its actions menu, in the built client against the stand-in: the
// message box takes the message into edit mode, sending saves it on the service, and leaving edit
// mode gives the box back.
const PRODUCT_LAUNCH = '7a1e0c55-9b2d-4c6e-8f10-000000000101';
const LONG = { timeout: 30_000 };

describe('editing a message in the signed-in client', () => {
  let browser: Browser;
  let site: ClientSite;
  let service: Service;
  let page: Page;

  const field = () => page.getByTestId('composer-input');
  const editHeader = () => page.getByTestId('composer-edit-header');
  const message = (text: string) =>
    page.getByTestId('room-view').getByTestId('message').filter({ hasText: text });

  const openRoom = () => openRoomPage(page, site, PRODUCT_LAUNCH);

  async function chooseEdit(text: string) {
    const row = message(text).last();
    await row.hover();
    await row.getByTestId('message-more').click();
    await page.getByTestId('menu-edit').click();
    await editHeader().waitFor(LONG);
  }

  useWebSuite(async (suite) => {
    ({ site, service, browser } = suite);
    page = await browser.newPage({ viewport: { width: 1280, height: 860 } });
    await signInOnSite(page, site, service, 'avery@example.test');
  });

  it('edits an own message through the box, and the service keeps the edit', async () => {
    await openRoom();
    await sendFromComposer(page, 'Numbers are due friday');
    await message('Numbers are due friday').waitFor(LONG);

    await chooseEdit('Numbers are due friday');
    expect(await editHeader().innerText()).toContain('Numbers are due friday');
    expect((await field().innerText()).trim()).toBe('Numbers are due friday');
    await page.keyboard.press('Control+End');
    await page.keyboard.type(' at noon');
    await page.keyboard.press('Enter');

    await message('Numbers are due friday at noon').waitFor(LONG);
    expect(await editHeader().count()).toBe(0);
    expect((await field().innerText()).trim()).toBe('');

    // The stand-in saved it: a fresh window (nothing cached) shows the edited text.
    const other = await browser.newContext();
    try {
      const fresh = await other.newPage();
      await signInOnSite(fresh, site, service, 'avery@example.test');
      await openRoomPage(fresh, site, PRODUCT_LAUNCH);
      await fresh
        .getByTestId('room-view')
        .getByTestId('message')
        .filter({ hasText: 'Numbers are due friday at noon' })
        .waitFor(LONG);
    } finally {
      await other.close();
    }
  });

  it('leaves edit mode with Cancel Edit and with Escape, giving the draft back', async () => {
    // Still in the room the first case left open.
    await field().click();
    await page.keyboard.type('half a thought');

    await chooseEdit('Numbers are due friday at noon');
    expect((await field().innerText()).trim()).toBe('Numbers are due friday at noon');
    await page.getByTestId('composer-cancel-edit').click();
    await editHeader().waitFor({ state: 'detached', ...LONG });
    expect((await field().innerText()).trim()).toBe('half a thought');

    await chooseEdit('Numbers are due friday at noon');
    await field().click();
    await page.keyboard.press('Escape');
    await editHeader().waitFor({ state: 'detached', ...LONG });
    expect((await field().innerText()).trim()).toBe('half a thought');
    // Nothing was changed on the message.
    expect(await message('Numbers are due friday at noon').count()).toBe(1);
  });
});
