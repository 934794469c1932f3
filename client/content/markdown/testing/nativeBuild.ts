import { execFileSync, spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { MarkdownWasmParser } from '../wasmParser.ts';

// Test helpers that need the native tool chain: the WebAssembly module as the client build makes
// it, and md4c's own HTML renderer compiled natively as the reference.

const here = path.dirname(fileURLToPath(import.meta.url));
export const MARKDOWN_DIR = path.resolve(here, '..');
export const MD4C_DIR = path.join(MARKDOWN_DIR, 'third_party/md4c');
const repoDir = path.resolve(MARKDOWN_DIR, '../../..');
const outDir = path.join(repoDir, 'build/markdown');
const buildScript = path.join(MARKDOWN_DIR, 'native/build_wasm.sh');

let module: WebAssembly.Module | null = null;

/** The compiled WebAssembly module (built first when its sources changed). */
export function markdownWasmModule(): WebAssembly.Module {
  if (!module) {
    execFileSync('bash', [buildScript, outDir], { stdio: 'inherit' });
    module = new WebAssembly.Module(readFileSync(path.join(outDir, 'markdown.wasm')));
  }
  return module;
}

export function markdownWasmBytes(): Buffer {
  markdownWasmModule();
  return readFileSync(path.join(outDir, 'markdown.wasm'));
}

export function newWasmParser(memoryResetBytes?: number): MarkdownWasmParser {
  return new MarkdownWasmParser(markdownWasmModule(), memoryResetBytes);
}

/** Native md4c's HTML for each input, in one run of the reference filter. */
export function nativeMd4cHtml(
  inputs: ReadonlyArray<{ markdown: string; flags: number }>,
): string[] {
  execFileSync('bash', [buildScript, '--reference', outDir], { stdio: 'inherit' });
  const parts: Buffer[] = [];
  for (const { markdown, flags } of inputs) {
    const bytes = Buffer.from(markdown, 'utf8');
    const head = Buffer.alloc(8);
    head.writeUInt32LE(flags >>> 0, 0);
    head.writeUInt32LE(bytes.length, 4);
    parts.push(head, bytes);
  }
  const run = spawnSync(path.join(outDir, 'md4c-html-reference'), {
    input: Buffer.concat(parts),
    maxBuffer: 1 << 30,
  });
  if (run.status !== 0) throw new Error(`md4c-html-reference failed: ${run.stderr.toString()}`);
  const out = run.stdout;
  const decoder = new TextDecoder('utf-8', { ignoreBOM: true });
  const html: string[] = [];
  let at = 0;
  while (at < out.length) {
    const size = out.readUInt32LE(at);
    html.push(decoder.decode(out.subarray(at + 4, at + 4 + size)));
    at += 4 + size;
  }
  if (html.length !== inputs.length) throw new Error('md4c-html-reference: record count differs');
  return html;
}
