// First-load JavaScript of a route page: every script and module preload the page names, plus
// their static imports, gzip-compressed (level 9), as a browser on a cold cache would fetch them.
import { readFileSync, existsSync } from 'node:fs';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import { fileURLToPath } from 'node:url';

const DIST = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../build/client');
const page = process.argv[2] ?? 'login.html';
const html = readFileSync(path.join(DIST, page), 'utf8');
const roots = [
  ...html.matchAll(/<(?:script[^>]*\ssrc|link[^>]*rel="modulepreload"[^>]*\shref)="([^"]+\.js)"/g),
].map((m) => m[1]);

const seen = new Set();
const visit = (url) => {
  const file = path.join(DIST, url);
  if (seen.has(file) || !existsSync(file)) return;
  seen.add(file);
  const code = readFileSync(file, 'utf8');
  // Static imports only ("import … from './x.js'" and bare "import './x.js'"); dynamic ones load later.
  for (const m of code.matchAll(
    /(?:^|[;\n}])\s*import\s*(?:[^'"();]*?from\s*)?["']([^"']+\.js)["']/g,
  )) {
    visit(path.posix.join(path.posix.dirname(url), m[1]));
  }
};
roots.forEach(visit);
let raw = 0;
let gz = 0;
for (const f of seen) {
  const b = readFileSync(f);
  raw += b.length;
  gz += gzipSync(b, { level: 9 }).length;
}
console.log(
  `| ${page} | ${seen.size} scripts | ${(raw / 1024).toFixed(1)} kB raw | ${(gz / 1024).toFixed(1)} kB gzip |`,
);
