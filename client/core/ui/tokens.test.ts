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
});
