// @vitest-environment jsdom
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import editorRuntime from './runtimes/editor.js?raw';
import historyRuntime from './runtimes/history.js?raw';
import sameDocumentLinksRuntime from './runtimes/sameDocumentLinks.js?raw';
import { buildSandboxDocument, insertAfterPreamble } from './sandboxDocument';
import { SANDBOX_CONTENT_SECURITY_POLICY } from './sandboxPolicy';

describe('buildSandboxDocument', () => {
  it.each<[string, string, string]>([
    [
      'after the doctype',
      '<!DOCTYPE html><html><p>x</p></html>',
      '<!DOCTYPE html>|<html><p>x</p></html>',
    ],
    [
      'after a byte-order mark, XML declaration and doctype',
      '\uFEFF<?xml version="1.0"?>\n<!doctype html>\n<html>',
      '\uFEFF<?xml version="1.0"?>\n<!doctype html>|\n<html>',
    ],
    ['at the start without a doctype', '<p>x</p>', '|<p>x</p>'],
    ['not after a doctype-like text later on', '<p><!doctype html></p>', '|<p><!doctype html></p>'],
  ])('inserts %s', (_name, html, expected) => {
    expect(insertAfterPreamble(html, '|')).toBe(expected);
  });

  it('puts the policy first, then history, editor (when editable) and same-document runtimes', () => {
    const plain = buildSandboxDocument('<!doctype html><body>x</body>');
    const markers = (html: string) =>
      [...html.matchAll(/<(?:meta|script) [^>]*?(data-nimbrel-[a-z-]+)/g)].map((m) => m[1]);
    expect(markers(plain)).toEqual([
      'data-nimbrel-csp',
      'data-nimbrel-history-runtime',
      'data-nimbrel-same-document-links',
    ]);
    expect(markers(buildSandboxDocument('<body>x</body>', { editable: true }))).toEqual([
      'data-nimbrel-csp',
      'data-nimbrel-history-runtime',
      'data-nimbrel-html-preview-editor',
      'data-nimbrel-same-document-links',
    ]);
    const parsed = new DOMParser().parseFromString(plain, 'text/html');
    expect(parsed.querySelector('meta[data-nimbrel-csp]')?.getAttribute('content')).toBe(
      SANDBOX_CONTENT_SECURITY_POLICY,
    );
  });
});

/**
 * A frame holding the page, with the runtime run in it as the sandboxed page would; what the page
 * posts to its parent (this test window) is collected.
 */
function pageWith(body: string, runtime: string, head = '') {
  const frame = document.createElement('iframe');
  document.body.append(frame);
  const win = frame.contentWindow as Window & typeof globalThis & { eval(code: string): unknown };
  win.document.open();
  win.document.write(`<!doctype html><html><head>${head}</head><body>${body}</body></html>`);
  win.document.close();
  const posted: unknown[] = [];
  // The frame's parent as the frame sees it (the test environment's global is a copy of it).
  vi.spyOn(win.parent, 'postMessage').mockImplementation((message: unknown) => {
    posted.push(message);
  });
  const run = () => {
    // The frame's timers are the test's (fake when a test asks for them).
    win.setTimeout = window.setTimeout.bind(window) as typeof win.setTimeout;
    win.clearTimeout = window.clearTimeout.bind(window) as typeof win.clearTimeout;
    win.eval(runtime);
  };
  return { win, doc: win.document, posted, run };
}

afterEach(() => {
  document.body.replaceChildren();
});

describe('history runtime', () => {
  it('retries a refused URL with its fragment alone and ignores other refusals', () => {
    const { win, run } = pageWith('', historyRuntime);
    const calls: unknown[] = [];
    const refuse = (_s: unknown, _t: string, url?: string | URL | null) => {
      calls.push(url);
      if (typeof url === 'string' && !url.startsWith('#')) {
        throw new win.DOMException('refused', 'SecurityError');
      }
    };
    win.history.pushState = refuse;
    win.history.replaceState = refuse;
    run();
    win.history.pushState(null, '', '/other/page.html#part');
    win.history.replaceState(null, '', '/elsewhere');
    expect(calls).toEqual(['/other/page.html#part', '#part', '/elsewhere']);
  });

  it('lets other errors through', () => {
    const { win, run } = pageWith('', historyRuntime);
    win.history.pushState = () => {
      throw new TypeError('not a security error');
    };
    run();
    expect(() => win.history.pushState(null, '', '/x')).toThrow(TypeError);
  });
});

describe('same-document link runtime', () => {
  const page = () => {
    const p = pageWith(
      `<a id="to-part" href="#part%20two">go</a>
       <a id="to-index" href="./index.html#named">named</a>
       <a id="to-top" href="#">top</a>
       <a id="away" href="other.html#part">away</a>
       <details><summary>s</summary><h2 id="part two">Part</h2></details>
       <a name="named">n</a>`,
      sameDocumentLinksRuntime,
    );
    const scrolled: string[] = [];
    p.win.Element.prototype.scrollIntoView = function (this: Element) {
      scrolled.push(this.id || this.getAttribute('name') || '');
    };
    p.win.scrollTo = (() => scrolled.push('top')) as typeof window.scrollTo;
    const pushed: unknown[] = [];
    p.win.history.pushState = (_state, _title, url) => pushed.push(url);
    p.run();
    const press = (id: string, init: MouseEventInit = {}) => {
      const event = new p.win.MouseEvent('click', {
        bubbles: true,
        cancelable: true,
        button: 0,
        ...init,
      });
      p.doc.getElementById(id)!.dispatchEvent(event);
      return event;
    };
    return { ...p, scrolled, pushed, press };
  };

  it('scrolls to the target by id or name, opening enclosing details, and records the fragment', () => {
    const { press, scrolled, pushed, doc } = page();
    expect(press('to-part').defaultPrevented).toBe(true);
    expect(doc.querySelector('details')!.open).toBe(true);
    press('to-index');
    press('to-top');
    expect(scrolled).toEqual(['part two', 'named', 'top']);
    expect(pushed).toEqual(['#part%20two', '#named', '#']);
  });

  it('leaves other links and modified presses alone', () => {
    const { press, scrolled } = page();
    expect(press('away').defaultPrevented).toBe(false);
    expect(press('to-part', { ctrlKey: true }).defaultPrevented).toBe(false);
    expect(scrolled).toEqual([]);
  });
});

describe('editor runtime', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  const page = () =>
    pageWith(
      `<p id="text">Hello</p>
       <a id="link" href="https://example.com">link</a>
       <div class="deck-chrome"><button id="chrome">next</button></div>
       <div class="slide-frame" style="display: none; color: red"><div class="slide" style="transform: scale(2)">S</div></div>
       <span data-nimbrel-edit-id="7" data-nimbrel-edit-hover>e</span>`,
      editorRuntime,
      '<meta data-nimbrel-csp content="x"><script data-nimbrel-history-runtime></script><title>T</title>',
    );

  it('makes the page editable and keeps presses and keys from the page, except its chrome', () => {
    const { win, doc, run } = page();
    run();
    const pageSaw: string[] = [];
    win.addEventListener('click', (e) => pageSaw.push(`click:${(e.target as Element).id}`), true);
    doc.addEventListener('keydown', () => pageSaw.push('keydown'));
    expect(doc.documentElement.getAttribute('data-nimbrel-editable')).toBe('true');
    expect(doc.body.getAttribute('contenteditable')).toBe('true');
    const click = new win.MouseEvent('click', { bubbles: true, cancelable: true });
    doc.getElementById('link')!.dispatchEvent(click);
    expect(click.defaultPrevented).toBe(true);
    doc.getElementById('text')!.dispatchEvent(new win.KeyboardEvent('keydown', { bubbles: true }));
    doc.getElementById('chrome')!.dispatchEvent(new win.MouseEvent('click', { bubbles: true }));
    expect(pageSaw).toEqual(['click:chrome']);
  });

  it('sends the clean document a second after the last input, at once on blur and on a flush request', () => {
    const { win, doc, run, posted } = page();
    run();
    doc.getElementById('text')!.textContent = 'Edited';
    doc.body.dispatchEvent(new win.Event('input', { bubbles: true }));
    vi.advanceTimersByTime(999);
    expect(posted).toHaveLength(0);
    vi.advanceTimersByTime(1);
    expect(posted).toHaveLength(1);
    const { type, html } = posted[0] as { type: string; html: string };
    expect(type).toBe('nimbrel-html-preview-change');
    expect(html.startsWith('<!DOCTYPE html><html><head><title>T</title></head>')).toBe(true);
    expect(html).toContain('<p id="text">Edited</p>');
    expect(html).not.toMatch(/data-nimbrel-|contenteditable|spellcheck/);
    expect(html).toContain(
      '<div class="slide-frame" style="color: red;"><div class="slide">S</div>',
    );

    doc.getElementById('text')!.dispatchEvent(new win.FocusEvent('focusout', { bubbles: true }));
    expect(posted).toHaveLength(2);
    const flush = (data: unknown, source: Window | null) =>
      win.dispatchEvent(new win.MessageEvent('message', { data, source }));
    flush('{"type":"nimbrel-html-preview-flush"}', win.parent);
    flush({ type: 'nimbrel-html-preview-flush' }, win.parent);
    expect(posted).toHaveLength(4);
    flush({ type: 'nimbrel-html-preview-flush' }, win);
    flush({ type: 'other' }, win.parent);
    expect(posted).toHaveLength(4);
  });
});

describe('sandbox policy', () => {
  it('is the same text the desktop shell sends with the sandbox page', () => {
    const header = readFileSync(
      path.resolve(
        path.dirname(fileURLToPath(import.meta.url)),
        '../../../shell/src/lib/sandbox_page.h',
      ),
      'utf8',
    );
    const declaration = /kSandboxContentSecurityPolicy =([\s\S]*?")\s*;/.exec(header);
    const literals = [...(declaration?.[1] ?? '').matchAll(/"([^"]*)"/g)].map((m) => m[1]).join('');
    expect(literals).toBe(SANDBOX_CONTENT_SECURITY_POLICY);
  });
});
