import { beforeAll, describe, expect, it } from 'vitest';
import { BUILDER_STRICT_DOLLAR_MATH, MD_FLAG_NO_HTML } from './encoding.ts';
import { markdownFlags } from './parseMarkdown.ts';
import { allExamples, EXAMPLE_FILES } from './testing/md4cExamples.ts';
import { nativeMd4cHtml, newWasmParser } from './testing/nativeBuild.ts';
import { referenceHtml } from './testing/referenceHtml.ts';

// Every example of md4c's own test files, parsed by the WebAssembly module, decoded into the
// element tree and written back as md4c-html would write it, must equal what native md4c's HTML
// renderer writes for the same input and options. Raw HTML is off on both sides (the builder
// never parses it), so examples with tags check that the tags come out as text.
describe('md4c examples through the WebAssembly tree', () => {
  const examples = allExamples();
  const runs = [
    // Each file under its own options, as md4c's test script runs it.
    ...examples.map((e) => ({ ...e, flags: e.flags | MD_FLAG_NO_HTML, as: 'own options' })),
    // And every example under the options messages are parsed with, less the price rule for
    // dollars, which departs from md4c on purpose (tree.test.ts covers it).
    ...examples.map((e) => ({
      ...e,
      flags: (markdownFlags() & ~BUILDER_STRICT_DOLLAR_MATH) >>> 0,
      as: 'message options',
    })),
  ];

  it('reads every example file', () => {
    const perFile = Object.fromEntries(
      Object.keys(EXAMPLE_FILES).map((f) => [f, examples.filter((e) => e.file === f).length]),
    );
    expect(perFile['spec.txt']).toBeGreaterThan(600);
    for (const [file, count] of Object.entries(perFile)) expect(count, file).toBeGreaterThan(0);
  });

  let native: string[] = [];
  // Builds the module and the native reference first when their sources changed.
  beforeAll(() => {
    native = nativeMd4cHtml(runs);
  }, 180_000);

  it("matches native md4c's HTML byte for byte", () => {
    const parser = newWasmParser();
    const mismatches: string[] = [];
    runs.forEach((run, i) => {
      const html = referenceHtml(parser.parse(run.markdown, run.flags));
      if (html !== native[i]) {
        mismatches.push(
          `${run.file} #${run.number} (${run.section}, ${run.as})\n` +
            `input:  ${JSON.stringify(run.markdown)}\nnative: ${JSON.stringify(native[i])}\n` +
            `tree:   ${JSON.stringify(html)}`,
        );
      }
    });
    expect(mismatches.join('\n\n')).toBe('');
  }, 60_000);
});
