import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { BODY_BACKGROUND } from '../theme/colorScheme';

const tokens = readFileSync(fileURLToPath(new URL('./tokens.css', import.meta.url)), 'utf8');

describe('the design tokens', () => {
  // The stylesheets, the route pages and the colour-mode provider all paint the body; a drift
  // shows as a band of the wrong colour around every screen.
  it('seed the body colours from the ones the colour mode paints, light then dark', () => {
    const bodyColours = [...tokens.matchAll(/--color-bg-body:\s*(#[0-9a-f]{6})/gi)].map((m) =>
      m[1]!.toUpperCase(),
    );
    expect(bodyColours).toEqual([BODY_BACKGROUND.light, BODY_BACKGROUND.dark]);
  });

  it('give the dark set every colour the light set has', () => {
    const [light, dark] = tokens.split(":root[data-theme='dark']");
    const names = (block: string) =>
      new Set([...block!.matchAll(/(--color-[a-z-]+):/g)].map((m) => m[1]));
    const missing = [...names(light!)].filter(
      (name) => !names(dark!).has(name) && !name!.startsWith('--color-window'),
    );
    expect(missing).toEqual([]);
  });

  // WCAG AA for text: 4.5:1. Code is drawn on the body (code blocks) and the panel (the preview).
  it('keep highlighted code readable on the surfaces it is drawn on, in both colour modes', () => {
    const luminance = (hex: string) => {
      const [r, g, b] = [1, 3, 5].map((i) => {
        const c = parseInt(hex.slice(i, i + 2), 16) / 255;
        return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r! + 0.7152 * g! + 0.0722 * b!;
    };
    const contrast = (a: string, b: string) => {
      const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
      return (hi! + 0.05) / (lo! + 0.05);
    };
    const low: string[] = [];
    for (const block of tokens.split(":root[data-theme='dark']")) {
      const colour = (name: string) => new RegExp(`${name}:\\s*(#[0-9a-f]{6})`, 'i').exec(block)![1]!;
      const codeColours = [...block.matchAll(/(--color-code-[a-z]+):\s*(#[0-9a-f]{6})/gi)];
      expect(codeColours.length).toBeGreaterThan(0);
      for (const [, name, value] of codeColours) {
        for (const surface of ['--color-bg-body', '--color-bg-panel']) {
          const ratio = contrast(value!, colour(surface));
          if (ratio < 4.5) low.push(`${name} on ${surface}: ${ratio.toFixed(2)}`);
        }
      }
    }
    expect(low).toEqual([]);
  });
});
