// The Markdown benchmark's workloads and subjects, bundled with the client's parser and
// markdown-it and run unchanged in Node and in Chromium; markdown.mjs drives the timing in both.
import MarkdownIt from 'markdown-it';
import { markdownFlags } from '../../client/content/markdown/markdownFlags.ts';
import { MarkdownWasmParser } from '../../client/content/markdown/wasmParser.ts';

export interface Workload {
  name: string;
  texts: string[];
  /** Characters parsed per run. */
  chars: number;
}

export function workloads(answer: string): Workload[] {
  const big = answer.repeat(Math.ceil(1_000_000 / answer.length)).slice(0, 1_000_000);
  const prefixes = Array.from({ length: 500 }, (_, i) =>
    answer.slice(0, Math.ceil(((i + 1) * answer.length) / 500)),
  );
  const sum = (t: string[]) => t.reduce((n, s) => n + s.length, 0);
  return [
    { name: '20 kB agent answer', texts: [answer], chars: answer.length },
    { name: '1 MB document', texts: [big], chars: big.length },
    { name: '500 growing prefixes of the answer', texts: prefixes, chars: sum(prefixes) },
  ];
}

interface Exports {
  memory: WebAssembly.Memory;
  _initialize?: () => void;
  md_input_buffer(size: number): number;
  md_build(size: number, flags: number): number;
}

/**
 * The module's parse step alone: md_build on input already in linear memory (every text of a
 * workload is a prefix of its last one, so one encoding serves them all), no decoding.
 */
function parseStep(module: WebAssembly.Module, w: Workload): () => void {
  const ex = new WebAssembly.Instance(module, {}).exports as unknown as Exports;
  ex._initialize?.();
  const encoder = new TextEncoder();
  const longest = w.texts[w.texts.length - 1];
  const capacity = longest.length * 3;
  const at = ex.md_input_buffer(capacity);
  encoder.encodeInto(longest, new Uint8Array(ex.memory.buffer, at, capacity));
  const sizes = w.texts.map((t) => encoder.encode(t).length);
  const flags = markdownFlags();
  return () => {
    for (const size of sizes) ex.md_build(size, flags);
  };
}

export const SUBJECTS = [
  'parseMarkdown (text to decoded tree)',
  'WebAssembly parse step alone',
  'markdown-it parse (text to tokens)',
] as const;

export interface Bench {
  workloads: Array<{ name: string; chars: number }>;
  /** Runs subject `s` over workload `w` `runs` times; returns the wall-clock milliseconds. */
  run(w: number, s: number, runs: number): number;
}

export function createBench(wasm: BufferSource, answer: string): Bench {
  const module = new WebAssembly.Module(wasm);
  const parser = new MarkdownWasmParser(module);
  const flags = markdownFlags();
  const md = new MarkdownIt({ linkify: true });
  const ws = workloads(answer);
  const fns = ws.map((w) => [
    () => w.texts.forEach((t) => parser.parse(t, flags)),
    parseStep(module, w),
    () => w.texts.forEach((t) => md.parse(t, {})),
  ]);
  return {
    workloads: ws.map(({ name, chars }) => ({ name, chars })),
    run(w, s, runs) {
      const fn = fns[w][s];
      const t = performance.now();
      for (let i = 0; i < runs; i++) fn();
      return performance.now() - t;
    },
  };
}
