import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { ROOT } from './paths';

/** Where the visual checks leave their screenshots (kept as a CI artifact, never compared). */
export const SCREENSHOT_DIR = path.resolve(
  process.env.NIMBREL_SCREENSHOT_DIR ?? path.join(ROOT, 'build/screenshots'),
);

export function saveScreenshot(name: string, png: Buffer): string {
  mkdirSync(SCREENSHOT_DIR, { recursive: true });
  const file = path.join(SCREENSHOT_DIR, `${name}.png`);
  writeFileSync(file, png);
  return file;
}

export interface LookReport {
  theme: string | undefined;
  bodyBackground: string;
  /** Images that did not load (a broken-image mark on screen). */
  brokenImages: string[];
  imageCount: number;
  /** Elements marked as icons that are not drawn as SVG. */
  nonSvgIcons: string[];
  iconCount: number;
  /** Emoji and symbol characters in the visible text: glyphs standing in for icons. */
  glyphs: string[];
  /** Controls with no accessible name. */
  unnamedControls: string[];
}

/**
 * What the user sees on the current page, gathered in the page once fonts and images have
 * settled. A function body for either driver: WebDriver's execute or Playwright's evaluate.
 */
export const LOOK_AUDIT = `
  await document.fonts.ready;
  const settled = (img) => img.complete;
  for (let i = 0; i < 50 && ![...document.images].every(settled); i++) {
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  await Promise.all([...document.images].map((img) => img.decode().catch(() => undefined)));
  // Two frames: what was just drawn has been painted when the caller takes a screenshot.
  await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  const describe = (el) =>
    el.tagName.toLowerCase() +
    (el.dataset.testid ? '[data-testid=' + el.dataset.testid + ']' : '') +
    (el.id ? '#' + el.id : '');
  const nameOf = (el) => {
    const labelledBy = (el.getAttribute('aria-labelledby') || '')
      .split(/\\s+/)
      .map((id) => document.getElementById(id)?.textContent || '')
      .join(' ');
    const labels = el.labels ? [...el.labels].map((l) => l.textContent).join(' ') : '';
    return [el.getAttribute('aria-label'), labelledBy, labels, el.textContent, el.title]
      .filter(Boolean)
      .join(' ')
      .trim();
  };
  const images = [...document.images];
  const icons = [...document.querySelectorAll('[data-icon]')];
  const controls = [
    ...document.querySelectorAll(
      'button, a[href], input, select, textarea, [role="menuitem"], [role="tab"]',
    ),
  ].filter((el) => el.getClientRects().length > 0 && !el.closest('[aria-hidden="true"]'));
  // Emoji and symbol characters standing alone (a "⋯" button, a "☰" toggle, a "🔔" bell) are
  // glyphs drawn as icons. Inside a sentence they are text ("Continue to app →", a greeting with a
  // wave); emoji people wrote or picked (message bodies, reactions, the picker, marked
  // data-emoji) are content.
  const loneEmoji = /^(?:\\p{Extended_Pictographic}|\\uFE0F|\\u200D|\\s)+$/u;
  const loneSymbol = /^[\\u2022\\u2026\\u2190-\\u21ff\\u2212-\\u23ff\\u2460-\\u27bf\\u2b00-\\u2bff\\s]+$/u;
  const glyphs = [];
  const texts = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  while (texts.nextNode()) {
    const text = texts.currentNode.textContent.trim();
    const parent = texts.currentNode.parentElement;
    if (!text || !parent || parent.getClientRects().length === 0) continue;
    if (parent.closest('script, style, [hidden], [data-emoji], [data-testid="message-body"]')) continue;
    if (loneEmoji.test(text) || loneSymbol.test(text)) glyphs.push(text);
  }
  return {
    theme: document.documentElement.dataset.theme,
    bodyBackground: getComputedStyle(document.body).backgroundColor,
    brokenImages: images
      .filter((img) => !(img.complete && img.naturalWidth > 0))
      .map((img) => img.currentSrc || img.src),
    imageCount: images.length,
    nonSvgIcons: icons.filter((el) => !(el instanceof SVGSVGElement)).map(describe),
    iconCount: icons.length,
    glyphs,
    unnamedControls: controls.filter((el) => !nameOf(el)).map(describe),
  };
`;
