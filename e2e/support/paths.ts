import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const BIN_DIR = path.join(ROOT, 'build/bin');
export const SHELL_BIN = process.env.NIMBREL_SHELL_BIN ?? path.join(BIN_DIR, 'nimbrel');
export const SERVICE_BIN = process.env.NIMBREL_SERVICE_BIN ?? path.join(BIN_DIR, 'nimbrel-service');
export const CLIENT_DIST = path.resolve(
  process.env.NIMBREL_CLIENT_OUT ?? path.join(ROOT, 'build/client'),
);
export const CHROMIUM = '/usr/lib/chromium/chromium';
export const APP_ORIGIN = 'app://localhost';
