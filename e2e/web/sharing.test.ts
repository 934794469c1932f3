import type { Browser, Locator, Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import type { Service } from '../support/service';
import { signedInPeople } from '../support/web-people';
import type { ClientSite } from '../support/web-stack';
import { useWebSuite } from '../support/web-suite';

// Two people of the demo seed at Harbor Labs, each in a window of their own: what one does to a
// DM or a room's membership reaches the other. Avery owns the private thread used here; Mateo is
// a plain workspace member who starts with no access to it and has no DM with Avery alone.
const AVERY = 'avery@example.test';
const MATEO = 'mateo@example.test';
const RESEARCH_NOTES = '7a1e0c55-9b2d-4c6e-8f10-000000000001';
const RESEARCH_NAME = 'Q3 research notes';
const NEWCOMER = 'newcomer@elsewhere.test';
const LONG = { timeout: 30_000 };

describe('DMs and sharing between two people (web build against the stand-in)', () => {
  let browser: Browser;
  let site: ClientSite;
  let service: Service;
  const people = signedInPeople(() => ({ browser, site, service }));

  const sidebarRow = (page: Page, name: string) =>
    page.getByTestId('rooms-sidebar').getByTestId('room-row').filter({ hasText: name });
  const memberRow = (dialog: Locator, text: string) =>
    dialog.getByTestId('share-member-row').filter({ hasText: text });

  async function openShareDialog(page: Page): Promise<Locator> {
    await page.getByTestId('room-share').click(LONG);
    const dialog = page.getByTestId('share-dialog');
    await dialog.getByTestId('share-member-row').first().waitFor(LONG);
    return dialog;
  }
  /** Types into "Add people" and chooses the suggestion named `choice`. */
  async function addPerson(page: Page, dialog: Locator, typed: string, choice: string) {
    await dialog.getByTestId('share-add-field').getByRole('combobox').fill(typed);
    await page.getByRole('option', { name: choice }).click(LONG);
    await dialog.getByTestId('share-pending-row').filter({ hasText: typed }).waitFor(LONG);
  }
  /** Chooses `action` in the menu of a row of "People with access". */
  async function rowAction(page: Page, row: Locator, action: string) {
    await row.getByRole('button').click();
    await page.getByRole('menuitem', { name: action }).click();
  }
  async function save(page: Page, dialog: Locator, toast: string) {
    await dialog.getByTestId('share-save').click();
    await page.getByTestId('toast').filter({ hasText: toast }).first().waitFor(LONG);
    await dialog.getByTestId('share-done').waitFor(LONG);
  }
  /** The entries of the room's menu in its header, closed again afterwards. */
  async function roomMenuEntries(page: Page): Promise<string[]> {
    await page.getByTestId('room-menu-button').click(LONG);
    const menu = page.getByTestId('room-menu');
    await menu.waitFor(LONG);
    const ids = await menu
      .locator('[data-testid^="room-action-"]')
      .evaluateAll((items) => items.map((item) => item.getAttribute('data-testid') ?? ''));
    await page.keyboard.press('Escape');
    await menu.waitFor({ state: 'detached' });
    return ids;
  }

  useWebSuite((suite) => {
    ({ site, service, browser } = suite);
  });

  it('a DM started with Mateo reaches his DM list with its first message', async () => {
    const mateo = await people.as(MATEO, '/d');
    await mateo.page.getByTestId('dm-list').waitFor(LONG);

    const avery = await people.as(AVERY, '/d');
    await avery.page.getByTestId('new-dm').click(LONG);
    await avery.page.waitForURL(/\/d\/[^/?]+/, LONG);
    const landing = new URL(avery.page.url()).pathname;
    await avery.page.getByTestId('recipient-field').getByRole('combobox').fill('mateo');
    await avery.page.getByRole('option', { name: /Mateo Silva/ }).click(LONG);
    await avery.page.getByTestId('recipient-chip').filter({ hasText: 'Mateo Silva' }).waitFor();
    const field = avery.page.getByTestId('composer-input');
    await field.click();
    await avery.page.keyboard.type('Can you look at the launch numbers?');
    await avery.page.keyboard.press('Enter');
    // The first message makes the DM and moves there, away from the landing DM.
    await expect
      .poll(() => new URL(avery.page.url()).pathname, LONG)
      .toMatch(new RegExp(`^/d/(?!${landing.slice(3)}$)[^/]+$`));

    const row = mateo.page
      .getByTestId('dm-list')
      .getByTestId('room-row')
      .filter({ hasText: 'Avery Quinn' })
      .filter({ hasText: 'launch numbers' });
    await row.waitFor(LONG);
    await row.getByTestId('room-row-open').click();
    await mateo.page
      .getByTestId('message')
      .filter({ hasText: 'Can you look at the launch numbers?' })
      .waitFor(LONG);
  });

  it('sharing a thread, a new role and removal reach Mateo: the room appears, his menu grows, the room goes', async () => {
    const mateo = await people.as(MATEO, '/r');
    await mateo.page.getByTestId('rooms-sidebar').waitFor(LONG);
    expect(await sidebarRow(mateo.page, RESEARCH_NAME).count()).toBe(0);

    const avery = await people.as(AVERY, `/r/${RESEARCH_NOTES}`);
    let dialog = await openShareDialog(avery.page);
    await addPerson(avery.page, dialog, 'mateo', 'Mateo Silva');
    await save(avery.page, dialog, 'Saved 1 change');
    await memberRow(dialog, 'Mateo Silva').filter({ hasText: 'Member' }).waitFor(LONG);

    // It appears in his list without a reload; as a member he may not delete it.
    await sidebarRow(mateo.page, RESEARCH_NAME).waitFor(LONG);
    await sidebarRow(mateo.page, RESEARCH_NAME).getByTestId('room-row-open').click();
    await mateo.page.waitForURL(`**/r/${RESEARCH_NOTES}**`, LONG);
    const asMember = await roomMenuEntries(mateo.page);
    expect(asMember).toContain('room-action-rename');
    expect(asMember).not.toContain('room-action-delete');
    // "Search messages" in the room's menu searches this room.
    await mateo.page.getByTestId('room-menu-button').click();
    await mateo.page.getByTestId('room-action-search').click();
    const scope = mateo.page.getByTestId('quick-search-scope-room');
    await expect.poll(() => scope.innerText(), LONG).toBe(`In: ${RESEARCH_NAME}`);
    expect(await scope.getAttribute('aria-pressed')).toBe('true');
    if (process.env.SHARING_SCREENSHOT) {
      await mateo.page.screenshot({ path: `${process.env.SHARING_SCREENSHOT}-light.png` });
      await mateo.page.emulateMedia({ colorScheme: 'dark' });
      await mateo.page.screenshot({ path: `${process.env.SHARING_SCREENSHOT}-dark.png` });
      await mateo.page.emulateMedia({ colorScheme: 'light' });
    }
    await mateo.page.keyboard.press('Escape');
    await mateo.page.getByTestId('quick-search').waitFor({ state: 'detached' });

    await rowAction(avery.page, memberRow(dialog, 'Mateo Silva'), 'Admin');
    await save(avery.page, dialog, 'Saved 1 change');
    await memberRow(dialog, 'Mateo Silva').filter({ hasText: 'Admin' }).waitFor(LONG);
    await avery.page.getByTestId('share-done').click();

    // His controls follow his role the next time the room is drawn.
    await people.as(MATEO, `/r/${RESEARCH_NOTES}`);
    await mateo.page.getByTestId('room-menu-button').waitFor(LONG);
    await expect.poll(() => roomMenuEntries(mateo.page), LONG).toContain('room-action-delete');

    dialog = await openShareDialog(avery.page);
    await rowAction(avery.page, memberRow(dialog, 'Mateo Silva'), 'Remove access');
    await avery.page.getByTestId('leave-remove-confirm').click();
    await memberRow(dialog, 'Mateo Silva').waitFor({ state: 'detached', ...LONG });

    // The room leaves his list, and the open room sends him back to it.
    await sidebarRow(mateo.page, RESEARCH_NAME).waitFor({ state: 'detached', ...LONG });
    await expect.poll(() => new URL(mateo.page.url()).pathname, LONG).not.toContain(RESEARCH_NOTES);
  });

  it('an invitation by e-mail is listed as pending until it is withdrawn', async () => {
    const avery = await people.as(AVERY, `/r/${RESEARCH_NOTES}`);
    const dialog = await openShareDialog(avery.page);
    await addPerson(avery.page, dialog, NEWCOMER, `Invite "${NEWCOMER}"`);
    await dialog
      .getByTestId('share-pending-row')
      .filter({ hasText: 'Will receive invite' })
      .waitFor();
    await save(avery.page, dialog, 'Saved 1 change');
    const invited = memberRow(dialog, NEWCOMER);
    await invited.filter({ hasText: 'Invite pending' }).waitFor(LONG);

    await rowAction(avery.page, invited, 'Cancel invite');
    await avery.page.getByTestId('cancel-invitation-confirm').click();
    await invited.waitFor({ state: 'detached', ...LONG });
    // Withdrawn for good: a fresh look at the room lists nobody pending.
    await avery.page.getByTestId('share-done').click();
    await avery.page.reload();
    const again = await openShareDialog(avery.page);
    // (A copy of the list kept from just before the reload may show first, until it is read again.)
    await expect.poll(() => memberRow(again, NEWCOMER).count(), LONG).toBe(0);
  });
});
