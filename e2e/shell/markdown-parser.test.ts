import { readdirSync } from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { CLIENT_DIST } from '../support/paths';
import { launchShell, type ShellApp } from '../support/shell';

// The Markdown parser's WebAssembly module inside the real shell: served from the asset table
// under its content-hash name as application/wasm, and compiled under the app's content-security
// policy (WebKit needs 'wasm-unsafe-eval' in script-src for that).
describe('Markdown parser module in the desktop shell', () => {
  let app: ShellApp;
  const wasm = readdirSync(path.join(CLIENT_DIST, 'assets')).find((f) =>
    /^markdown-[0-9a-f]{16}\.wasm$/.test(f),
  );

  beforeAll(async () => {
    app = await launchShell();
  });
  afterAll(async () => {
    await app?.close();
  });

  it('is in the build under its content-hash name', () => {
    expect(wasm).toBeDefined();
  });

  it('is served as application/wasm, compiles under the policy and parses', async () => {
    const result = await app.session.execute<{
      type: string;
      status: number;
      words: number;
      error: string;
    }>(
      `
      try {
        const response = await fetch(args[0]);
        const type = response.headers.get('content-type') || '';
        const module = await WebAssembly.compileStreaming(response);
        const { exports } = await WebAssembly.instantiate(module, {});
        exports._initialize?.();
        const input = new TextEncoder().encode('**Hello** from the shell');
        const at = exports.md_input_buffer(input.length);
        new Uint8Array(exports.memory.buffer, at, input.length).set(input);
        const header = new Uint32Array(exports.memory.buffer, exports.md_build(input.length, 0x60), 5);
        return { type, status: header[0], words: header[2], error: '' };
      } catch (e) {
        return { type: '', status: -1, words: 0, error: String(e) };
      }
      `,
      `/assets/${wasm}`,
    );
    expect(result.error).toBe('');
    expect(result.type).toBe('application/wasm');
    expect(result.status).toBe(0);
    expect(result.words).toBeGreaterThan(10);
  });
});
