// Bundles client modules for a benchmark the way the app ships them (Vite, production, minified)
// and imports them into this process.
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { build } from 'vite';

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

/** `entries`: name → path below the repository root; resolves to name → module. */
export async function bundleClientModules(entries) {
  const out = mkdtempSync(path.join(os.tmpdir(), 'nimbrel-bench-'));
  try {
    await build({
      configFile: false,
      logLevel: 'error',
      mode: 'production',
      define: { 'process.env.NODE_ENV': '"production"' },
      build: {
        outDir: out,
        emptyOutDir: true,
        target: 'es2022',
        minify: true,
        lib: {
          entry: Object.fromEntries(
            Object.entries(entries).map(([name, file]) => [name, path.join(ROOT, file)]),
          ),
          formats: ['es'],
        },
      },
    });
    const modules = {};
    for (const name of Object.keys(entries)) {
      modules[name] = await import(pathToFileURL(path.join(out, `${name}.js`)).href);
    }
    return modules;
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
}
