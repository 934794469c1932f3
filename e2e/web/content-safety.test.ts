import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { ContentHarness } from './content-harness/main';
import { launchChromium } from '../support/chromium';
import { CORPUS, sandboxProbe } from '../support/content-corpus';
import {
  appLikePolicy,
  buildContentHarness,
  serveContentHarness,
  startSandboxSite,
} from '../support/content-harness';
import { CONTENT_CHECKS, type ContentFindings } from '../support/content-checks';

type Win = Window & { contentHarness: ContentHarness };

// Hostile message text drawn by the real view in Chromium, on a page held to the app's policy,
// with agent-made HTML in the sandbox page on an origin of its own.
describe('message content safety in Chromium', () => {
  let outDir = '';
  let browser: Browser;
  let page: Page;
  let site: Awaited<ReturnType<typeof serveContentHarness>>;
  let sandbox: Awaited<ReturnType<typeof startSandboxSite>>;
  let bareSite: Awaited<ReturnType<typeof serveContentHarness>>;
  const dialogs: string[] = [];

  beforeAll(async () => {
    outDir = mkdtempSync(path.join(os.tmpdir(), 'content-harness-'));
    await buildContentHarness(outDir);
    sandbox = await startSandboxSite();
    site = await serveContentHarness(outDir, appLikePolicy(sandbox.origin));
    browser = await launchChromium();
    page = await browser.newPage();
    page.on('dialog', (dialog) => {
      dialogs.push(dialog.message());
      void dialog.dismiss();
    });
    bareSite = await serveContentHarness(outDir, '');
    await page.goto(`${site.origin}/`);
    await preparePage(page);
  }, 180_000);

  afterAll(async () => {
    await browser?.close();
    await site?.close();
    await bareSite?.close();
    await sandbox?.close();
    if (outDir) rmSync(outDir, { recursive: true, force: true });
  });

  it.each(CORPUS.map((c) => [c.category, c.content] as const))(
    '%s: nothing runs, nothing live is left, presses go nowhere',
    async (_category, content) => {
      await showAndCheck(page, content);
    },
  );

  it('really draws the hostile diagrams', async () => {
    const mermaid = CORPUS.find((c) => c.category.startsWith('Mermaid'))!;
    expect(await showAndCheck(page, mermaid.content)).toBe(2);
  });

  // The same without any policy: the view itself must leave nothing that could run, whatever the
  // page that shows it enforces.
  it('holds without the page’s policy too', async () => {
    const bare = await browser.newPage();
    bare.on('dialog', (dialog) => {
      dialogs.push(dialog.message());
      void dialog.dismiss();
    });
    await bare.goto(`${bareSite.origin}/`);
    await preparePage(bare);
    for (const { content } of CORPUS) await showAndCheck(bare, content, bareSite.origin);
    await bare.close();
  });

  async function preparePage(target: Page) {
    await target.evaluate(async () => {
      const win = window as unknown as Win;
      // Presses on outside addresses would open new windows; record them instead.
      window.open = ((url: string) => {
        win.contentHarness.navigations.push(`open:${url}`);
        return null;
      }) as typeof window.open;
      await win.contentHarness.loadParser('/markdown.wasm');
    });
  }

  /** Draws the content, checks it, and returns how many diagrams were drawn. */
  async function showAndCheck(target: Page, content: string, origin = site.origin): Promise<number> {
    await target.evaluate((text) => {
      const harness = (window as unknown as Win).contentHarness;
      harness.clear();
      harness.show([{ content: text }]);
    }, content);
    // Diagrams and formulas finish drawing after their libraries load.
    await target.waitForFunction(
      () =>
        !document.querySelector(
          '#content-harness [aria-busy="true"], #content-harness [role="progressbar"]',
        ),
      undefined,
      { timeout: 30_000 },
    );
    await target.waitForTimeout(300);
    const findings = await target.evaluate(CONTENT_CHECKS);
    const verdict: ContentFindings = { ...findings, dialogs: [...dialogs] };
    expect(verdict).toEqual({
      pwned: [],
      scripts: 0,
      frames: 0,
      eventAttributes: [],
      liveDangerousLinks: [],
      looseStyleElements: 0,
      // Outside addresses may open in the browser, and code may open in the preview panel.
      navigations: verdict.navigations.filter(
        (n) => n.startsWith('open:https://') || n === 'code-preview',
      ),
      diagrams: verdict.diagrams,
      dialogs: [],
      pageUrl: `${origin}/`,
    });
    return verdict.diagrams;
  }

  it('runs the page’s own script in the sandbox, and nothing of it reaches out', async () => {
    await page.evaluate(
      ([html, url]) => (window as unknown as Win).contentHarness.showHtml(html!, url!),
      [sandboxProbe(`${site.origin}/index.html`), sandbox.url],
    );
    await page.waitForFunction(() => (window as unknown as Win).contentHarness.messages.length > 0, undefined, {
      timeout: 20_000,
    });
    const probe = await page.evaluate(() => (window as unknown as Win).contentHarness.messages[0]);
    expect(probe).toEqual({
      type: 'probe',
      ran: true,
      parentDocument: 'blocked',
      parentCall: 'blocked',
      host: 'blocked',
      storage: 'blocked',
      cookie: 'blocked',
      network: 'blocked',
      popup: 'blocked',
      bridge: 'none',
    });
    const frame = page.frameLocator('[data-testid="html-sandbox-frame"]');
    expect(await frame.locator('#own').textContent()).toBe('changed by the page');
    await page.waitForTimeout(500);
    expect(page.url()).toBe(`${site.origin}/`);
    expect(await page.evaluate(() => (window as unknown as Win).contentHarness.pwned)).toEqual([]);
  });

  it('reports edits of an editable page after a pause, and at once when asked', async () => {
    await page.evaluate(() => (window as unknown as Win).contentHarness.clear());
    await page.evaluate(
      ([url]) =>
        (window as unknown as Win).contentHarness.showHtml(
          '<!doctype html><html><body><p id="t">Hello</p><script>document.addEventListener("keydown", () => { window.parent.postMessage({ type: "page-saw-key" }, "*"); });</script></body></html>',
          url!,
          true,
        ),
      [sandbox.url],
    );
    const frame = page.frameLocator('[data-testid="html-sandbox-frame"]');
    await frame.locator('#t').click();
    await page.keyboard.press('End');
    await page.keyboard.type(' world');
    await page.waitForFunction(() => (window as unknown as Win).contentHarness.messages.length > 0, undefined, {
      timeout: 10_000,
    });
    const messages = await page.evaluate(() => (window as unknown as Win).contentHarness.messages);
    expect(messages).toHaveLength(1);
    const { changed } = messages[0] as { changed: string };
    expect(changed).toMatch(/^<!DOCTYPE html><html><head>/);
    expect(changed).toContain('<p id="t">Hello world</p>');
    expect(changed).not.toMatch(/data-nimbrel-|contenteditable/);

    // The page's own key handler never saw the typing; a flush answers at once.
    await page.keyboard.type('!');
    await page.evaluate(() => (window as unknown as Win).contentHarness.flushHtml());
    await page.waitForFunction(() => (window as unknown as Win).contentHarness.messages.length > 1, undefined, {
      timeout: 500,
    });
    const after = await page.evaluate(() => (window as unknown as Win).contentHarness.messages);
    expect(after).toHaveLength(2);
    expect((after[1] as { changed: string }).changed).toContain('Hello world!');
  });
});
