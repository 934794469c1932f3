import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium } from '../support/chromium';
import { buildHarness, serveHarness } from '../support/harness-site';
import { saveScreenshot } from '../support/look';
import type { ComposerHarness } from './composer-harness/main';

// The message box in Chromium with real keys and input events: what a test document cannot
// show (Backspace on a mention token, undo, the input method's Enter, the list at the caret).

const HARNESS_DIR = path.join(path.dirname(fileURLToPath(import.meta.url)), 'composer-harness');

type Win = Window & { composer: ComposerHarness };

let browser: Browser;
let page: Page;
let site: Awaited<ReturnType<typeof serveHarness>>;
let outDir: string;

const field = () => page.getByTestId('composer-input');
// An empty field holds one empty line.
const shown = async () => (await field().innerText()).replace(/^\n$/, '');
const sent = () => page.evaluate(() => (window as unknown as Win).composer.sent);

beforeAll(async () => {
  outDir = mkdtempSync(path.join(os.tmpdir(), 'composer-harness-'));
  await buildHarness(HARNESS_DIR, outDir);
  site = await serveHarness(outDir, () => ({}));
  browser = await launchChromium();
}, 120_000);

afterAll(async () => {
  await browser?.close();
  await site?.close();
  rmSync(outDir, { recursive: true, force: true });
});

describe('the message box in Chromium', () => {
  it('mentions, deletes a mention whole, undoes, sends, and keeps drafts per thread', async () => {
    page = await browser.newPage({ viewport: { width: 900, height: 600 } });
    await page.goto(site.origin);
    await field().click();

    await page.keyboard.type('Hello @an');
    await page.getByTestId('composer-suggestion').first().waitFor();
    const rows = await page.getByTestId('composer-suggestion').allInnerTexts();
    expect(rows.map((row) => row.replace(/\s+/g, ' ').trim())).toEqual([
      expect.stringContaining('Ann [PM]'),
      expect.stringContaining('Andy Outside'),
      expect.stringContaining('Anita'),
    ]);
    expect(rows[1]).toContain('Not in Channel');
    expect(rows[2]).toContain('Contact');
    // At most one search per pause in typing (a loaded machine may pause inside the word).
    const searches = await page.evaluate(() => (window as unknown as Win).composer.searches);
    expect(searches.at(-1)).toBe('an');
    expect(searches.length).toBeLessThanOrEqual(2);
    const selected = () =>
      page.locator('[data-testid="composer-suggestion"][aria-selected="true"]').innerText();
    await page.keyboard.press('ArrowDown');
    await expect.poll(selected).toContain('Andy');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('ArrowUp');
    await expect.poll(selected).toContain('Anita');
    await page.keyboard.press('ArrowDown');
    saveScreenshot('composer-suggestions-light', await page.screenshot());
    await page.keyboard.press('Enter');
    expect(await shown()).toBe('Hello @Ann [PM] ');

    // The space, then the whole token, then undo brings it back.
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Backspace');
    expect(await shown()).toBe('Hello ');
    await page.keyboard.press('Control+z');
    expect((await shown()).trim()).toBe('Hello @Ann [PM]');

    await page.keyboard.press('End');
    await page.keyboard.type(' look');
    await page.keyboard.press('Shift+Enter');
    await page.keyboard.type('second line');
    await page.evaluate(() => (window as unknown as Win).composer.setTheme('dark'));
    saveScreenshot('composer-typed-dark', await page.screenshot());
    await page.keyboard.press('Enter');
    const [message] = await sent();
    expect(message.message).toBe('Hello {@}[Ann \\[PM\\]](u-ann) look\nsecond line');
    expect(message.mentions).toEqual([{ name: 'Ann [PM]', id: 'u-ann' }]);
    expect(await shown()).toBe('');

    // Drafts: the thread and the room each keep their own text.
    await page.keyboard.type('room draft');
    await page.evaluate(() => (window as unknown as Win).composer.openThread('t-1'));
    await expect.poll(shown).toBe('');
    await field().click();
    await page.keyboard.type('thread draft');
    await page.evaluate(() => (window as unknown as Win).composer.setTheme('light'));
    saveScreenshot('composer-thread-light', await page.screenshot());
    await page.evaluate(() => (window as unknown as Win).composer.openThread(null));
    await expect.poll(shown).toBe('room draft');
    await page.evaluate(() => (window as unknown as Win).composer.openThread('t-1'));
    await expect.poll(shown).toBe('thread draft');
    await page.close();
  }, 120_000);

  it('edits the last message with ArrowUp and ignores Enter while an input method composes', async () => {
    page = await browser.newPage({ viewport: { width: 900, height: 600 } });
    await page.goto(site.origin);
    await field().click();
    await page.keyboard.type('first');
    await page.keyboard.press('Enter');
    await page.keyboard.press('ArrowUp');
    await page.getByTestId('composer-edit-header').waitFor();
    expect(await shown()).toBe('first');
    expect(await page.getByTestId('composer-send').isDisabled()).toBe(true);
    saveScreenshot('composer-edit-light', await page.screenshot());
    await page.getByTestId('composer-cancel-edit').click();
    expect(await shown()).toBe('');

    // Pasted HTML arrives as Markdown; a script link and a handler do not survive.
    await field().click();
    await field().evaluate((element) => {
      const data = new DataTransfer();
      data.setData(
        'text/html',
        '<table><tr><td>a</td><td><b>b</b></td></tr></table><a href="javascript:alert(1)" onclick="alert(2)">x</a><img src=x onerror="window.pwned=1">',
      );
      data.setData('text/plain', 'a b x');
      element.dispatchEvent(
        new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }),
      );
    });
    expect(await shown()).toBe('| a | **b** |\n\nx');
    expect(
      await page.evaluate(() => (window as unknown as { pwned?: number }).pwned),
    ).toBeUndefined();
    await page.keyboard.press('Control+a');
    await page.keyboard.press('Backspace');

    // Enter that confirms a candidate (key code 229) must not send.
    await field().click();
    await page.keyboard.type('kana');
    await field().dispatchEvent('keydown', { key: 'Enter', keyCode: 229, bubbles: true });
    expect(await sent()).toHaveLength(1);
    await page.close();
  }, 120_000);

  it('inserts a chosen emoji at the caret from the actions menu', async () => {
    page = await browser.newPage({ viewport: { width: 900, height: 700 } });
    await page.goto(site.origin);
    await field().click();
    await page.keyboard.type('ab');
    await page.keyboard.press('ArrowLeft');
    await page.getByTestId('composer-actions').click();
    await page.getByTestId('composer-action-emoji').click();
    // The picker draws its buttons in its own shadow root once its data has loaded.
    const grin = page.locator('em-emoji-picker button[aria-label="😀"]').first();
    await grin.waitFor({ timeout: 30_000 });
    saveScreenshot('composer-emoji-light', await page.screenshot());
    await grin.click();
    await page.getByTestId('composer-emoji-picker').waitFor({ state: 'detached' });
    expect(await shown()).toBe('a😀b');
    await page.keyboard.type('c');
    expect(await shown()).toBe('a😀cb');
    await page.close();
  }, 120_000);
});
