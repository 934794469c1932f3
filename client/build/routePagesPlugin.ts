import { readFileSync } from 'node:fs';
import path from 'node:path';
import type { Plugin } from 'vite';
import { listAppFiles } from './appFiles.ts';
import { HEAD_TAGS, PRERENDERED_FLAG_SOURCE, renderPage, type PageAssets } from './pageHtml.ts';
import { ENTRY_PAGE_KEY, listRoutePages } from './routePages.ts';

export interface RoutePagesOptions {
  /** The screen tree folder. */
  appDir: string;
  /** Folder holding "favicon.ico" and "logo.png". */
  imagesDir: string;
}

interface ChunkLike {
  type: 'chunk';
  fileName: string;
  isEntry: boolean;
  facadeModuleId: string | null;
  imports: string[];
  viteMetadata?: { importedCss: Set<string> };
}

const url = (fileName: string) => `/${fileName}`;

/** The chunk's static imports, depth first, in the order the browser needs them. */
function staticImports(
  start: ChunkLike,
  chunks: ReadonlyMap<string, ChunkLike>,
  skip: ReadonlySet<string>,
): string[] {
  const seen = new Set<string>();
  const visit = (chunk: ChunkLike) => {
    for (const name of chunk.imports) {
      if (seen.has(name) || skip.has(name)) continue;
      seen.add(name);
      const dep = chunks.get(name);
      if (dep) visit(dep);
    }
  };
  visit(start);
  return [...seen];
}

/**
 * Writes a pre-built page for every route of the screen tree, under every key the shell looks it
 * up by, plus the entry page, the routes manifest, the icon and the logo. Route pages preload the
 * route's own screen chunk and its layouts so the first screen needs no extra round trip.
 */
export function routePagesPlugin(options: RoutePagesOptions): Plugin {
  const normalise = (id: string) => path.resolve(id.replace(/\?.*$/, ''));
  return {
    name: 'nimbrel-route-pages',
    enforce: 'post',
    configureServer(server) {
      // The development server has no build output: serve the icon and logo from their source.
      const images: Record<string, string> = {
        '/favicon.ico': 'favicon.ico',
        '/public/assets/logo.png': 'logo.png',
      };
      server.middlewares.use((req, res, next) => {
        const file = images[(req.url ?? '').replace(/\?.*$/, '')];
        if (!file) return next();
        res.setHeader(
          'Content-Type',
          file.endsWith('.ico') ? 'image/vnd.microsoft.icon' : 'image/png',
        );
        res.end(readFileSync(path.join(options.imagesDir, file)));
      });
    },
    transformIndexHtml: {
      order: 'pre',
      handler: (html) => html.replace('<head>', `<head>\n    ${HEAD_TAGS.join('\n    ')}`),
    },
    generateBundle(_output, bundle) {
      const chunks = new Map<string, ChunkLike>();
      for (const item of Object.values(bundle)) {
        if (item.type === 'chunk') chunks.set(item.fileName, item as unknown as ChunkLike);
      }
      const entries = [...chunks.values()].filter((c) => c.isEntry);
      const entry = entries[0];
      if (!entry || entries.length !== 1) {
        this.error(`Expected one entry chunk, found ${entries.length}`);
      }

      const byAppFile = new Map<string, ChunkLike>();
      for (const chunk of chunks.values()) {
        if (!chunk.facadeModuleId) continue;
        const rel = path.relative(options.appDir, normalise(chunk.facadeModuleId));
        if (!rel.startsWith('..') && !path.isAbsolute(rel)) {
          byAppFile.set(rel.split(path.sep).join('/'), chunk);
        }
      }
      const chunkOf = (file: string): ChunkLike => {
        const chunk = byAppFile.get(file);
        if (!chunk) this.error(`Screen tree file "${file}" has no chunk of its own`);
        return chunk;
      };

      const entryImports = staticImports(entry, chunks, new Set());
      const loadedByEntry = new Set([entry.fileName, ...entryImports]);
      const stylesheets = [entry, ...entryImports.map((f) => chunks.get(f))]
        .flatMap((c) => [...(c?.viteMetadata?.importedCss ?? [])])
        .map(url);
      const shared: PageAssets = {
        entry: url(entry.fileName),
        entryImports: entryImports.map(url),
        stylesheets: [...new Set(stylesheets)],
      };

      const flagRef = this.emitFile({
        type: 'asset',
        name: 'hydrate-flag.js',
        source: PRERENDERED_FLAG_SOURCE,
      });
      const prerenderedFlag = url(this.getFileName(flagRef));

      for (const { key, screen } of listRoutePages(listAppFiles(options.appDir))) {
        const own = [screen.file, ...screen.layouts].map(chunkOf);
        const ownNames = own.map((c) => c.fileName).filter((n) => !loadedByEntry.has(n));
        const skip = new Set([...loadedByEntry, ...ownNames]);
        const deps = [...new Set(own.flatMap((c) => staticImports(c, chunks, skip)))];
        this.emitFile({
          type: 'asset',
          fileName: key,
          source: renderPage({
            ...shared,
            prerenderedFlag,
            routeChunks: [...ownNames, ...deps].map(url),
          }),
        });
      }

      // The entry page is served for every path without a page of its own, so it preloads nothing
      // route-specific.
      delete bundle[ENTRY_PAGE_KEY];
      this.emitFile({ type: 'asset', fileName: ENTRY_PAGE_KEY, source: renderPage(shared) });
      this.emitFile({
        type: 'asset',
        fileName: '.routes/manifest.json',
        source: JSON.stringify({ redirects: [] }) + '\n',
      });
      this.emitFile({
        type: 'asset',
        fileName: 'favicon.ico',
        source: readFileSync(path.join(options.imagesDir, 'favicon.ico')),
      });
      this.emitFile({
        type: 'asset',
        fileName: 'public/assets/logo.png',
        source: readFileSync(path.join(options.imagesDir, 'logo.png')),
      });
    },
  };
}
