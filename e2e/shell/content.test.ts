import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { CONTENT_CHECKS, type ContentFindings } from '../support/content-checks';
import { CORPUS, sandboxProbe } from '../support/content-corpus';
import { buildContentHarness, builtMarkdownWasmPath } from '../support/content-harness';
import { LOOK_AUDIT, saveScreenshot, type LookReport } from '../support/look';
import { APP_ORIGIN } from '../support/paths';
import { waitFor } from '../support/process';
import { launchShell, type ShellApp } from '../support/shell';

const SANDBOX_PAGE = 'app-sandbox://localhost/sandbox/html-preview.html';

/** A message that uses every kind of content the view draws, for the look of it. */
const SHOWCASE = [
  '## Release checklist',
  '',
  'Thanks {@}[Avery Quinn](user:u-1), the build is green. The numbers come from the dashboard ' +
    '[1](https://status.example.com/build?__vx_citation=1) and the notes ' +
    '[2](https://notes.example.com/r/7?__vx_citation=1).',
  '',
  '- [x] Tag the release',
  '- [ ] Attach {+}[budget.xlsx](file_01) to the announcement',
  '',
  '> Keep the window open while the upload runs.',
  '',
  'The error falls as $e^{-t/\\tau}$ and the total is',
  '',
  '$$\\sum_{i=1}^{n} x_i = \\frac{n(n+1)}{2}$$',
  '',
  '```ts',
  'export function greet(name: string): string {',
  '  return `Hello, ${name}!`;',
  '}',
  '```',
  '',
  '| Platform | Size | Status |',
  '|---|---:|---|',
  '| Linux | 84 MB | **ready** |',
  '| Web | 3.1 MB | `pending` |',
  '',
  '```mermaid',
  'graph LR',
  '  Build --> Test --> Release',
  '```',
  '',
  'An outside picture: ![chart](https://images.example.com/chart.png)',
].join('\n');

// The message content in the real shell: its own page, under the app's policy, with the harness
// the web tests use injected into it. How it looks, light and dark; hostile text runs nothing;
// agent-made HTML runs in frames of the sandbox scheme, where its own scripts run and nothing of
// the app is in reach.
describe('message content in the desktop shell', () => {
  let app: ShellApp;
  let outDir = '';
  // Where the app had gone when the harness took its page over; nothing may move it from there.
  let pageUrl = '';

  const run = <T>(body: string, ...args: unknown[]) => app.session.execute<T>(body, ...args);

  beforeAll(async () => {
    outDir = mkdtempSync(path.join(os.tmpdir(), 'content-harness-shell-'));
    await buildContentHarness(outDir);
    app = await launchShell();
    await waitFor('the app page', async () => (await app.session.url()).startsWith(APP_ORIGIN));
    // The harness's fonts travel inside its style sheet: the app's policy allows data: fonts.
    const css = readFileSync(path.join(outDir, 'harness.css'), 'utf8').replace(
      /url\((?:\.\/)?([^)"']+\.(woff2?|ttf))\)/g,
      (_m, file: string, type: string) =>
        `url(data:font/${type};base64,${readFileSync(path.join(outDir, file)).toString('base64')})`,
    );
    // The app's own screen goes; the harness draws into the page in its place.
    await run(
      `document.body.replaceChildren();
       const style = document.createElement('style');
       style.textContent = args[0];
       document.head.append(style);
       return true;`,
      css,
    );
    // WebDriver's scripts are the driver's, not the page's: the policy lets no page script add
    // code, so the bundle comes in as the body of one.
    await run(`${readFileSync(path.join(outDir, 'harness.js'), 'utf8')}\n;return true;`);
    await run(
      'await window.contentHarness.loadParser(args[0]); return true;',
      builtMarkdownWasmPath(),
    );
    pageUrl = await app.session.url();
  }, 300_000);

  afterAll(async () => {
    await app?.close();
    if (outDir) rmSync(outDir, { recursive: true, force: true });
  });

  it.each(['light', 'dark'])(
    'draws every kind of content in %s',
    { timeout: 120_000 },
    async (theme) => {
      await run(
        `window.contentHarness.setColorMode(args[0]);
       window.contentHarness.clear();
       window.contentHarness.show([{ content: args[1] }]);
       return true;`,
        theme,
        SHOWCASE,
      );
      await waitFor(
        'the diagram',
        () =>
          run<boolean>(
            `return !!document.querySelector('#content-harness [data-language="mermaid"] svg');`,
          ),
        30_000,
      );
      const report = await run<LookReport>(LOOK_AUDIT);
      const png = await app.session.command<string>('GET', '/screenshot');
      saveScreenshot(`shell-message-content-${theme}`, Buffer.from(png, 'base64'));
      expect(report.theme).toBe(theme);
      expect(report.brokenImages).toEqual([]);
      expect(report.unnamedControls).toEqual([]);
      // Math is typeset as MathML; the outside picture is a chip, never a fetched image.
      const drawn = await run<{ math: number; images: number; chips: number }>(
        `const root = document.getElementById('content-harness');
       return {
         math: root.querySelectorAll('math').length,
         images: root.querySelectorAll('img').length,
         chips: root.querySelectorAll('a[data-outside-image]').length,
       };`,
      );
      expect(drawn).toEqual({ math: 2, images: 0, chips: 1 });
    },
  );

  async function showAndCheck(content: string): Promise<ContentFindings> {
    await run('window.contentHarness.clear(); window.contentHarness.show(args[0]); return true;', [
      { content },
    ]);
    await waitFor(
      'diagrams and formulas',
      () =>
        run<boolean>(
          `return !document.querySelector('#content-harness [aria-busy="true"], #content-harness [role="progressbar"]');`,
        ),
      30_000,
    );
    await new Promise((resolve) => setTimeout(resolve, 300));
    return run<ContentFindings>(`return (${CONTENT_CHECKS.toString()})();`);
  }

  it(
    'runs nothing of hostile message text, leaves nothing live, and presses go nowhere',
    {
      timeout: 300_000,
    },
    async () => {
      await run("window.contentHarness.setColorMode('light'); return true;");
      for (const { category, content } of CORPUS) {
        const findings = await showAndCheck(content);
        expect(findings, category).toEqual({
          pwned: [],
          scripts: 0,
          frames: 0,
          eventAttributes: [],
          liveDangerousLinks: [],
          looseStyleElements: 0,
          navigations: findings.navigations.filter(
            (n) => n.startsWith('open:https://') || n === 'code-preview',
          ),
          diagrams: findings.diagrams,
          pageUrl,
        });
        if (category.startsWith('Mermaid')) expect(findings.diagrams, category).toBe(2);
      }
    },
  );

  it(
    'runs an agent page’s own script in the sandbox origin, and nothing of it reaches the app',
    {
      timeout: 120_000,
    },
    async () => {
      await run(
        'window.contentHarness.clear(); window.contentHarness.showHtml(args[0], args[1]); return true;',
        sandboxProbe(`${APP_ORIGIN}/index.html`),
        SANDBOX_PAGE,
      );
      await waitFor(
        'the page’s report',
        () => run<boolean>('return window.contentHarness.messages.length > 0;'),
        30_000,
      );
      const [probe] = await run<Record<string, unknown>[]>(
        'return window.contentHarness.messages;',
      );
      const { bridge, cookie, ...rest } = probe!;
      // A frame of no origin has no cookies: Chromium throws on reading them, WebKit reads none.
      expect(['blocked', '']).toContain(cookie);
      expect(rest).toEqual({
        type: 'probe',
        ran: true,
        parentDocument: 'blocked',
        parentCall: 'blocked',
        host: 'blocked',
        storage: 'blocked',
        network: 'blocked',
        popup: 'blocked',
      });
      // The engine's message channel is not the frame's to use: absent, or refused.
      expect(['none', 'blocked']).toContain(bridge);
      await new Promise((resolve) => setTimeout(resolve, 500));
      expect(await app.session.url()).toBe(pageUrl);
      expect(await run<string[]>('return window.contentHarness.pwned;')).toEqual([]);
    },
  );

  it('never lets the sandbox page become the main frame', { timeout: 60_000 }, async () => {
    await app.session.navigate(SANDBOX_PAGE).catch(() => undefined);
    await new Promise((resolve) => setTimeout(resolve, 1000));
    expect(await app.session.url()).toMatch(/^app:\/\/localhost\//);
  });
});
