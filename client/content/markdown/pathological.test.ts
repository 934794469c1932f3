import { readFileSync } from 'node:fs';
import path from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { MD_FLAG_NO_HTML } from './encoding.ts';
import { markdownFlags } from './parseMarkdown.ts';
import { MARKDOWN_DIR, newWasmParser } from './testing/nativeBuild.ts';
import { PATHOLOGICAL_INPUTS } from './testing/pathologicalInputs.ts';
import { referenceHtml } from './testing/referenceHtml.ts';

/*
 * A guard against super-linear blow-ups, not a performance measurement (bench/markdown has
 * those). Each of md4c's pathological inputs must parse, with md4c's options and with the message
 * options, within a limit derived from an ordinary document of the same size parsed in the same
 * run (with a floor), so a loaded machine moves both. Linear inputs stay far inside it (the deepest nesting costs
 * a few times an ordinary document per byte); a quadratic one misses it by orders of magnitude.
 */
const TIMES_ORDINARY = 60;
const MIN_LIMIT_MS = 2000;

describe("md4c's pathological inputs through the WebAssembly parser", () => {
  const parser = newWasmParser();
  let msPerChar = 0;

  beforeAll(() => {
    const answer = readFileSync(
      path.join(MARKDOWN_DIR, 'testing/fixtures/agent-answer.md'),
      'utf8',
    );
    const ordinary = answer.repeat(Math.ceil(2_000_000 / answer.length));
    parser.parse(ordinary, markdownFlags()); // warm the module up
    const began = performance.now();
    parser.parse(ordinary, markdownFlags());
    msPerChar = (performance.now() - began) / ordinary.length;
  }, 60_000);

  it.each(PATHOLOGICAL_INPUTS)(
    '$name',
    ({ markdown, expected }) => {
      const limit = Math.max(MIN_LIMIT_MS, TIMES_ORDINARY * msPerChar * markdown.length);
      for (const flags of [MD_FLAG_NO_HTML, markdownFlags()]) {
        const began = performance.now();
        parser.parse(markdown, flags);
        expect(performance.now() - began, `limit ${limit.toFixed(0)} ms`).toBeLessThan(limit);
      }
      expect(referenceHtml(parser.parse(markdown, MD_FLAG_NO_HTML))).toMatch(expected);
    },
    60_000,
  );
});
