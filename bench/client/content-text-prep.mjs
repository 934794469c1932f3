// Cost of preparing message text for the parser (cleaning, fence repair, splitting, mention and
// citation rewriting, streaming marker removal) and of cutting Markdown into independent runs,
// on 64 kB inputs built to be worst cases for each step. Bundled from the client sources with
// Vite, in-process. Times are the process's CPU time, best of several rounds, so that other work
// on a shared machine does not count. Prints a Markdown table for docs/performance.md.
//   node bench/client/content-text-prep.mjs
import { bundleClientModules } from './bundle.mjs';

const SIZE = 64 * 1024;
const ROUNDS = 7;

const {
  prepare: { prepareMessageText },
  cleanse: { cleanseMessage },
  runs: { splitIndependentBlocks },
} = await bundleClientModules(
  {
    prepare: 'client/content/rendering/text/prepareMessageText.ts',
    cleanse: 'client/content/rendering/text/cleanseMessage.ts',
    runs: 'client/content/rendering/markdown/independentBlocks.ts',
  },
  // The parser's module is not needed here (its chunk is never loaded).
  { external: ['virtual:markdown-wasm'] },
);

const fill = (unit) => unit.repeat(Math.ceil(SIZE / unit.length)).slice(0, SIZE);
const depth = Math.floor((SIZE - 5) / 5);
const cite = '[1](https://a.example/p?__vx_citation=1)';

const inputs = {
  'nested tag fragments': '<di'.repeat(depth) + '<div>' + 'v>'.repeat(depth),
  'unclosed tag': '<div ' + 'a'.repeat(SIZE - 5),
  'angle brackets': fill('<'),
  'tags and breaks in table rows': fill('| a<br>b <span>c</span> |\n'),
  'backtick runs of growing length': Array.from({ length: 360 }, (_, i) => '`'.repeat(i + 1)).join(' ').slice(0, SIZE),
  'open brackets': fill('['),
  'link openers': fill('[a]('),
  'blank runs': fill(' '),
  newlines: fill('\n'),
  'fence lines': fill('```\n'),
  'fence lines with citations': fill(`\`\`\`js ${cite}\n`),
  'display math lines': fill('$$\n'),
  'pipe rows': fill('|a|\n|-|\n'),
  mentions: fill('{@}[Ann](u1) '),
  'mention openers': fill('{@}[a]('),
  citations: fill(`${cite} `),
  'markers (streaming)': fill('word [src_0123456789abcdef] '),
  'paragraphs and list items': fill('para\n\n- item\n\n  more\n\n'),
};

const cpuMs = () => {
  const { user, system } = process.cpuUsage();
  return (user + system) / 1000;
};

function best(fn) {
  let fastest = Infinity;
  for (let r = 0; r < ROUNDS; r++) {
    const start = cpuMs();
    fn();
    fastest = Math.min(fastest, cpuMs() - start);
  }
  return fastest;
}

console.log('| 64 kB input (CPU ms, best of 7) | cleanse | cleanse + repair + split + rewrite (streaming) | independent runs |');
console.log('|---|---:|---:|---:|');
let worst = 0;
for (const [name, text] of Object.entries(inputs)) {
  best(() => prepareMessageText(text, { isStreaming: true })); // warm-up
  const cleanse = best(() => cleanseMessage(text));
  const prepare = best(() => prepareMessageText(text, { isStreaming: true }));
  const runs = best(() => splitIndependentBlocks(text));
  worst = Math.max(worst, prepare, runs);
  console.log(`| ${name} | ${cleanse.toFixed(1)} | ${prepare.toFixed(1)} | ${runs.toFixed(1)} |`);
}
console.log(`\nSlowest: ${worst.toFixed(1)} ms of CPU time (limit 50 ms).`);
