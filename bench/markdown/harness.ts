// The Markdown benchmark's workloads and timing, bundled with the client's parser and markdown-it
// and run unchanged in Node and in Chromium (markdown.mjs drives both).
import MarkdownIt from 'markdown-it';
import { markdownFlags } from '../../client/content/markdown/parseMarkdown.ts';
import { MarkdownWasmParser } from '../../client/content/markdown/wasmParser.ts';

export interface Workload {
  name: string;
  texts: string[];
  /** Characters parsed per run. */
  chars: number;
}

export interface Result {
  workload: string;
  subject: string;
  /** Median milliseconds per run over the rounds (wall clock). */
  ms: number;
  mbPerS: number;
  /** The same from the process's CPU time, where the runtime offers it (Node). */
  cpuMs?: number;
}

/** Process CPU time in milliseconds (Node), for figures on a machine shared with other work. */
type CpuClock = () => number;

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

/** The module's parse step alone: UTF-8 in, the flat tree built in linear memory, no decoding. */
function buildOnly(module: WebAssembly.Module) {
  const ex = new WebAssembly.Instance(module, {}).exports as unknown as Exports;
  ex._initialize?.();
  const encoder = new TextEncoder();
  const flags = markdownFlags();
  return (text: string) => {
    const capacity = Math.max(1, text.length * 3);
    const at = ex.md_input_buffer(capacity);
    const { written } = encoder.encodeInto(text, new Uint8Array(ex.memory.buffer, at, capacity));
    const header = ex.md_build(written, flags);
    return new Uint32Array(ex.memory.buffer, header, 5)[2];
  };
}

const WARM_UP_MS = 1500;
const WARM_UP_RUNS = 300;

function time(
  run: () => void,
  minMs: number,
  rounds: number,
  cpu?: CpuClock,
): { ms: number; cpuMs?: number } {
  // Warm up: the engines compile WebAssembly functions lazily on first call and move hot code to
  // the optimising tier only after many calls; a few runs are not enough.
  const warmUntil = performance.now() + WARM_UP_MS;
  for (let i = 0; i < WARM_UP_RUNS || performance.now() < warmUntil; i++) {
    run();
    if (performance.now() > warmUntil + WARM_UP_MS * 3) break;
  }
  let perRound = 1;
  for (;;) {
    const t = performance.now();
    for (let i = 0; i < perRound; i++) run();
    if (performance.now() - t >= minMs) break;
    perRound *= 2;
  }
  const wall: number[] = [];
  const cpuSamples: number[] = [];
  for (let r = 0; r < rounds; r++) {
    const c = cpu?.() ?? 0;
    const t = performance.now();
    for (let i = 0; i < perRound; i++) run();
    wall.push((performance.now() - t) / perRound);
    if (cpu) cpuSamples.push((cpu() - c) / perRound);
  }
  const median = (xs: number[]) => xs.sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  return { ms: median(wall), cpuMs: cpu ? median(cpuSamples) : undefined };
}

export function runBenchmarks(
  wasm: BufferSource,
  answer: string,
  cpu?: CpuClock,
  rounds = 7,
  minMs = 100,
): Result[] {
  const module = new WebAssembly.Module(wasm);
  const parser = new MarkdownWasmParser(module);
  const flags = markdownFlags();
  const build = buildOnly(module);
  const md = new MarkdownIt({ linkify: true });
  const subjects: Array<[string, (text: string) => unknown]> = [
    ['parseMarkdown (WebAssembly + decoded tree)', (t) => parser.parse(t, flags)],
    ['WebAssembly parse step alone', build],
    ['markdown-it parse (tokens)', (t) => md.parse(t, {})],
  ];
  const results: Result[] = [];
  for (const w of workloads(answer)) {
    for (const [subject, fn] of subjects) {
      const { ms, cpuMs } = time(() => w.texts.forEach(fn), minMs, rounds, cpu);
      results.push({ workload: w.name, subject, ms, mbPerS: w.chars / ms / 1000, cpuMs });
    }
  }
  return results;
}
