import { readdirSync } from 'node:fs';
import path from 'node:path';

/**
 * The screen tree's files relative to `appDir`, "/"-separated and sorted: the same set the run-time
 * router collects (every .tsx file except tests).
 */
export function listAppFiles(appDir: string): string[] {
  return readdirSync(appDir, { recursive: true, withFileTypes: true })
    .filter((entry) => entry.isFile() && entry.name.endsWith('.tsx'))
    .filter((entry) => !entry.name.endsWith('.test.tsx'))
    .map((entry) => path.relative(appDir, path.join(entry.parentPath, entry.name)))
    .map((file) => file.split(path.sep).join('/'))
    .sort();
}
