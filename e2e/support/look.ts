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
  const glyph = /[\\p{Extended_Pictographic}\\u2190-\\u21ff\\u2300-\\u23ff\\u2460-\\u27bf\\u2b00-\\u2bff]/gu;
  return {
    theme: document.documentElement.dataset.theme,
    bodyBackground: getComputedStyle(document.body).backgroundColor,
    brokenImages: images
      .filter((img) => !(img.complete && img.naturalWidth > 0))
      .map((img) => img.currentSrc || img.src),
    imageCount: images.length,
    nonSvgIcons: icons.filter((el) => !(el instanceof SVGSVGElement)).map(describe),
    iconCount: icons.length,
    glyphs: [...(document.body.innerText.match(glyph) ?? [])],
    unnamedControls: controls.filter((el) => !nameOf(el)).map(describe),
  };
`;
