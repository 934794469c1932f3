import type { Browser, Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import type { Service } from '../support/service';
import { submitProviderPage, type ClientSite } from '../support/web-stack';
import { useWebSuite } from '../support/web-suite';

// The message box in the built client against the stand-in with its demo data: the people list
// comes from the room's mention search, the message goes out on the chat stream, and the list
// shows it with the mention.
const PRODUCT_LAUNCH = '7a1e0c55-9b2d-4c6e-8f10-000000000101';
// Avery owns it; Mateo is in the workspace but not in it.
const PARTNERSHIP = '7a1e0c55-9b2d-4c6e-8f10-000000000102';
const LONG = { timeout: 30_000 };

describe('mentions in the signed-in client', () => {
  let browser: Browser;
  let site: ClientSite;
  let service: Service;
  let page: Page;

  const field = () => page.getByTestId('composer-input');
  const suggestion = (name: string) =>
    page.getByTestId('composer-suggestion').filter({ hasText: name });

  async function openRoom(roomId: string) {
    await page.goto(`${site.origin}/r/${roomId}`);
    await field().waitFor(LONG);
    await page.locator('[data-testid="composer-send"]').waitFor(LONG);
  }

  /** Types text with one mention chosen from the list, then sends with Enter. */
  async function sendWithMention(before: string, keyword: string, name: string, after: string) {
    await field().click();
    await page.keyboard.type(`${before}@${keyword}`);
    await suggestion(name).waitFor(LONG);
    await page.keyboard.press('Enter');
    await page.keyboard.type(after);
    await page.keyboard.press('Enter');
  }

  useWebSuite(async (suite) => {
    ({ site, service, browser } = suite);
    page = await browser.newPage({ viewport: { width: 1280, height: 860 } });
    await page.goto(`${site.origin}/`);
    await page.getByTestId('login-email').click(LONG);
    await submitProviderPage(page, service, 'avery@example.test');
    await page.getByTestId('signed-in-area').waitFor(LONG);
  });

  it('mentions a room member from the list, sends, and shows the mention', async () => {
    await openRoom(PRODUCT_LAUNCH);
    const requests: string[] = [];
    page.on('request', (request) => {
      if (request.url().includes('/mentions/search')) requests.push(request.url());
    });
    await sendWithMention('Hi ', 'pri', 'Priya Raman', 'please review the plan');

    const shown = page
      .getByTestId('room-view')
      .getByTestId('message-text')
      .filter({ hasText: 'please review the plan' });
    await shown.waitFor(LONG);
    expect((await shown.innerText()).trim()).toBe('Hi @Priya Raman please review the plan');
    // The field is empty again and the draft with it.
    expect((await field().innerText()).trim()).toBe('');
    expect(requests.length).toBeGreaterThan(0);
    expect(new URL(requests.at(-1)!).searchParams.get('limit')).toBe('5');
  });

  it('names a mentioned workspace member who is not in the room', async () => {
    await openRoom(PARTNERSHIP);
    await field().click();
    await page.keyboard.type('@mat');
    await suggestion('Mateo Silva').waitFor(LONG);
    expect(await suggestion('Mateo Silva').innerText()).toContain('Not in Channel');
    await page.keyboard.press('Escape');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Backspace');

    await sendWithMention('', 'mat', 'Mateo Silva', 'can you join?');
    // The room's owner is offered to add the person the message named.
    const dialog = page.getByTestId('add-mentioned-dialog');
    await dialog.waitFor(LONG);
    expect(await dialog.innerText()).toContain('Mateo Silva');
  });
});
