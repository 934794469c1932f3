import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import type { Plugin } from 'vite';

export const MARKDOWN_WASM_MODULE_ID = 'virtual:markdown-wasm';
const RESOLVED_ID = `\0${MARKDOWN_WASM_MODULE_ID}`;

export interface MarkdownWasmOptions {
  /** `client/content/markdown/native/build_wasm.sh`. */
  buildScript: string;
  /** Where the module is built (`build/markdown`). */
  outDir: string;
}

/** Builds the Markdown parser's WebAssembly module (a no-op when it is up to date). */
export function buildMarkdownWasm(options: MarkdownWasmOptions): string {
  execFileSync('bash', [options.buildScript, options.outDir], { stdio: 'inherit' });
  return path.join(options.outDir, 'markdown.wasm');
}

/**
 * Compiles the Markdown parser's WebAssembly module before the client is bundled and exposes its
 * address as `virtual:markdown-wasm`. A production build always emits the module as an asset under
 * its content-hash name ("assets/markdown-<hash>.wasm"), so the shell's asset table carries it
 * whether or not a screen has loaded the parser yet; the development server serves it from the
 * build folder.
 */
export function markdownWasmPlugin(options: MarkdownWasmOptions): Plugin {
  let wasmPath = '';
  let production = false;
  let assetRef = '';
  return {
    name: 'nimbrel-markdown-wasm',
    configResolved(config) {
      production = config.command === 'build';
    },
    buildStart() {
      // Unit tests build the module themselves (testing/wasmForTests.ts) and never import this
      // virtual module without stubbing the fetch. A production build run from a test (the route
      // pages check) still needs the asset: the conversation screens import the parser.
      if (process.env.VITEST && !production) return;
      wasmPath = buildMarkdownWasm(options);
      this.addWatchFile(wasmPath);
      if (production) {
        assetRef = this.emitFile({
          type: 'asset',
          name: 'markdown.wasm',
          source: readFileSync(wasmPath),
        });
      }
    },
    resolveId(source) {
      return source === MARKDOWN_WASM_MODULE_ID ? RESOLVED_ID : null;
    },
    load(id) {
      if (id !== RESOLVED_ID) return null;
      if (production) return `export default import.meta.ROLLUP_FILE_URL_${assetRef};`;
      const file = wasmPath || path.join(options.outDir, 'markdown.wasm');
      return `export default ${JSON.stringify(`/@fs${file}`)};`;
    },
  };
}
