import { mkdtemp, readdir, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

const clientDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
let outDir = '';
let chunkOf: (appFile: string) => string;

async function listFiles(dir: string, prefix = ''): Promise<string[]> {
  const entries = await readdir(dir, { withFileTypes: true });
  const nested = await Promise.all(
    entries.map((e) =>
      e.isDirectory()
        ? listFiles(path.join(dir, e.name), `${prefix}${e.name}/`)
        : [prefix + e.name],
    ),
  );
  return nested.flat();
}

const page = (key: string) => readFile(path.join(outDir, key), 'utf8');
const scripts = (html: string) => [...html.matchAll(/<script\b[^>]*>/g)].map((m) => m[0]);
const preloads = (html: string) =>
  [...html.matchAll(/<link rel="modulepreload" href="([^"]+)"/g)].map((m) => m[1]);

// One real production build: what the shell embeds is exactly this folder.
beforeAll(async () => {
  outDir = await mkdtemp(path.join(tmpdir(), 'nimbrel-client-'));
  await build({
    configFile: path.join(clientDir, 'vite.config.ts'),
    logLevel: 'silent',
    build: { outDir, emptyOutDir: true, manifest: 'chunks.json' },
  });
  const manifest = JSON.parse(await readFile(path.join(outDir, 'chunks.json'), 'utf8')) as Record<
    string,
    { file: string }
  >;
  chunkOf = (appFile) => `/${manifest[`app/${appFile}`]?.file}`;
}, 60_000);

afterAll(() => rm(outDir, { recursive: true, force: true }));

describe('client build output', () => {
  it('holds every page key, the manifest, the icon and the logo', async () => {
    const files = await listFiles(outDir);
    // Every route page, plus the HTML sandbox's own page.
    expect(files.filter((f) => f.endsWith('.html'))).toHaveLength(118);
    expect(files).toEqual(
      expect.arrayContaining([
        '(protected)/(tabs)/n/[notificationId]/r/[roomId].html',
        '+not-found.html',
        'sandbox/html-preview.html',
        '.routes/manifest.json',
        'favicon.ico',
        'public/assets/logo.png',
      ]),
    );
    expect(JSON.parse(await readFile(path.join(outDir, '.routes/manifest.json'), 'utf8'))).toEqual({
      redirects: [],
    });
    const fonts = files.filter((f) => f.endsWith('.woff2'));
    expect(fonts).toHaveLength(4);
    expect(fonts.every((f) => /^assets\/.+-[0-9a-f]{16}\.woff2$/.test(f))).toBe(true);
  });

  it('route pages preload their screen, then their layouts innermost first, with no inline script', async () => {
    const html = await page('(tabs)/r/[roomId].html');
    expect(preloads(html).slice(0, 5)).toEqual(
      [
        '(protected)/(tabs)/r/[roomId].tsx',
        '(protected)/(tabs)/r/_layout.tsx',
        '(protected)/(tabs)/_layout.tsx',
        '(protected)/_layout.tsx',
        '_layout.tsx',
      ].map((f) => chunkOf(f)),
    );
    const tags = scripts(html);
    expect(tags).toHaveLength(2); // the pre-rendered flag module, then the entry
    expect(tags.every((t) => /type="module" src="\/assets\/[^"]+\.js"/.test(t))).toBe(true);
    expect(html).toContain('<html lang="en">');
    expect(html).toContain('<div id="root"></div>');
    expect(html).toMatch(
      /@media \(prefers-color-scheme: dark\)\{body\{background-color:#191919\}\}/,
    );
  });

  it('the entry page starts the client without the flag or any route chunk', async () => {
    const entry = await page('index.html');
    expect(scripts(entry)).toHaveLength(1);
    expect(preloads(entry)).not.toContain(chunkOf('(protected)/index.tsx'));
    const landing = await page('(protected)/index.html');
    expect(preloads(landing)[0]).toBe(chunkOf('(protected)/index.tsx'));
  });
});
