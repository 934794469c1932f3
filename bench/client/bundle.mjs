// Bundles client modules with Vite (minified, as the app ships them) and imports them, so a
// benchmark times the code the way it runs in the window.
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { build } from 'vite';

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

/**
 * `entries` maps a name to a source file relative to the repository root; resolves to the
 * imported modules by name. Packages named in `external` are left out of the bundle and resolve
 * to this checkout's copy, so the benchmark can share them (a query cache, for example).
 * `plugins` are added to the build (for virtual modules); with `outDir` the output (and any
 * emitted assets) stays there for the caller, otherwise it is removed after importing.
 */
export async function bundleClientModules(entries, { external = [], plugins = [], outDir } = {}) {
  // Inside the tree, so imports of external packages resolve to node_modules.
  mkdirSync(path.join(ROOT, 'build'), { recursive: true });
  const out = outDir ?? mkdtempSync(path.join(ROOT, 'build', 'bench-bundle-'));
  try {
    await build({
      configFile: false,
      logLevel: 'error',
      mode: 'production',
      define: { 'process.env.NODE_ENV': '"production"' },
      plugins,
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
        rollupOptions: { external },
      },
    });
    const modules = {};
    for (const name of Object.keys(entries)) {
      modules[name] = await import(pathToFileURL(path.join(out, `${name}.js`)).href);
    }
    return modules;
  } finally {
    if (!outDir) rmSync(out, { recursive: true, force: true });
  }
}
