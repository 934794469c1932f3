// Markdown parsing: parseMarkdown (text in, decoded element tree out) against markdown-it's parse
// (token array) and the WebAssembly parse step alone, in Node and in headless Chromium, on a
// 20 kB agent answer, a 1 MB document and the answer's 500 growing prefixes (a streamed answer
// re-parsed on every chunk). Also the parser chunk's size. Native md4c runs in Google Benchmark
// (bench_markdown_native). Prints Markdown for docs/performance.md.
//   node bench/markdown/markdown.mjs
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';
import { build } from 'vite';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const MARKDOWN = path.join(ROOT, 'client/content/markdown');
const ANSWER = readFileSync(path.join(MARKDOWN, 'testing/fixtures/agent-answer.md'), 'utf8');
const WASM = path.join(ROOT, 'build/markdown/markdown.wasm');

// What client/build/markdownWasmPlugin.ts does in a production build: the module as an asset
// under its content-hash name, its address as `virtual:markdown-wasm` (the client build has
// already compiled it).
const wasmAsset = {
  name: 'markdown-wasm',
  resolveId: (id) => (id === 'virtual:markdown-wasm' ? '\0markdown-wasm' : null),
  load(id) {
    if (id !== '\0markdown-wasm') return null;
    const ref = this.emitFile({ type: 'asset', name: 'markdown.wasm', source: readFileSync(WASM) });
    return `export default import.meta.ROLLUP_FILE_URL_${ref};`;
  },
};

const out = mkdtempSync(path.join(os.tmpdir(), 'nimbrel-md-bench-'));
try {
  // The harness with the parser and markdown-it, one ES module for both runtimes.
  await build({
    configFile: false,
    logLevel: 'error',
    plugins: [wasmAsset],
    build: {
      outDir: path.join(out, 'harness'),
      target: 'es2022',
      minify: true,
      lib: {
        entry: path.join(ROOT, 'bench/markdown/harness.ts'),
        formats: ['es'],
        fileName: 'harness',
      },
    },
  });
  const wasmPath = WASM;
  const wasm = readFileSync(wasmPath);
  const harnessFile = path.join(out, 'harness', 'harness.js');

  // The parser chunk as the client build makes it: the loader's chunk and the module.
  await build({
    configFile: false,
    logLevel: 'error',
    plugins: [wasmAsset],
    build: {
      outDir: path.join(out, 'chunk'),
      target: 'es2022',
      minify: true,
      assetsInlineLimit: 0,
      lib: {
        entry: path.join(MARKDOWN, 'parserChunk.ts'),
        formats: ['es'],
        fileName: 'parserChunk',
      },
    },
  });
  const sizes = readdirSync(path.join(out, 'chunk'), { recursive: true })
    .filter((f) => /\.(js|wasm)$/.test(f))
    .map((f) => {
      const bytes = readFileSync(path.join(out, 'chunk', f));
      return {
        file: path.basename(f).replace(/-[0-9a-f]{8,}/, ''),
        raw: bytes.length,
        gz: gzipSync(bytes, { level: 9 }).length,
      };
    });

  const table = (title, results) => {
    const cpu = results.some((r) => r.cpuMs !== undefined);
    console.log(`\n### ${title}\n`);
    console.log(
      `| workload | subject | ms per run | MB/s | vs markdown-it |${cpu ? ' CPU ms | CPU MB/s |' : ''}`,
    );
    console.log(`|---|---|---:|---:|---:|${cpu ? '---:|---:|' : ''}`);
    for (const r of results) {
      const mdit = results.find(
        (x) => x.workload === r.workload && x.subject.startsWith('markdown-it'),
      );
      const chars = r.mbPerS * r.ms * 1000;
      console.log(
        `| ${r.workload} | ${r.subject} | ${r.ms.toFixed(3)} | ${r.mbPerS.toFixed(1)} | ${(mdit.ms / r.ms).toFixed(1)}× |` +
          (cpu ? ` ${r.cpuMs.toFixed(3)} | ${(chars / r.cpuMs / 1000).toFixed(1)} |` : ''),
      );
    }
  };

  console.log('## Markdown parser');
  console.log(
    `\nInput: agent answer ${ANSWER.length} characters; 1 MB document = the answer repeated.`,
  );
  console.log('\n### Parser chunk\n');
  console.log('| file | raw | gzip -9 |');
  console.log('|---|---:|---:|');
  for (const s of sizes)
    console.log(`| ${s.file} | ${(s.raw / 1024).toFixed(1)} kB | ${(s.gz / 1024).toFixed(1)} kB |`);
  const total = sizes.reduce((n, s) => n + s.gz, 0);
  console.log(`| together | | ${(total / 1024).toFixed(1)} kB |`);

  const { runBenchmarks } = await import(pathToFileURL(harnessFile).href);
  const cpuMs = () => {
    const u = process.cpuUsage();
    return (u.user + u.system) / 1000;
  };
  table(`Node ${process.version}`, runBenchmarks(wasm, ANSWER, cpuMs));

  // Chromium: the same harness served from a loopback origin.
  writeFileSync(path.join(out, 'harness', 'index.html'), '<!doctype html><title>bench</title>');
  const server = createServer((req, res) => {
    const file =
      req.url === '/markdown.wasm'
        ? wasmPath
        : path.join(out, 'harness', req.url === '/' ? 'index.html' : req.url);
    try {
      const body = readFileSync(file);
      const type = file.endsWith('.js')
        ? 'text/javascript'
        : file.endsWith('.wasm')
          ? 'application/wasm'
          : 'text/html';
      res.writeHead(200, { 'content-type': type }).end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const base = `http://127.0.0.1:${server.address().port}`;
  const browser = await chromium.launch({
    executablePath: '/usr/lib/chromium/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
  });
  try {
    const page = await browser.newPage();
    await page.goto(base);
    const version = browser.version();
    const results = await page.evaluate(
      async ([answer]) => {
        const { runBenchmarks } = await import('/harness.js');
        const wasm = await (await fetch('/markdown.wasm')).arrayBuffer();
        return runBenchmarks(wasm, answer);
      },
      [ANSWER],
    );
    table(`Chromium ${version} (headless)`, results);
  } finally {
    await browser.close();
    server.close();
  }
} finally {
  rmSync(out, { recursive: true, force: true });
}
