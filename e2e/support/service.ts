import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { SERVICE_BIN } from './paths';
import { start, waitFor, type Child } from './process';

export interface Service {
  origin: string;
  dataDir: string;
  child: Child;
  /** Calls a test-mode switch of the stand-in (loopback only, `--test-mode` only). */
  testSwitch: (pathAndQuery: string, body?: unknown) => Promise<unknown>;
  close: () => Promise<void>;
}

/**
 * Starts the real stand-in on a free loopback port with a fresh data folder, in test mode.
 * `allowOrigins` adds the origins of the pages under test to its CORS list.
 */
export async function startService(
  opts: { allowOrigins?: string[]; seed?: string } = {},
): Promise<Service> {
  const dataDir = mkdtempSync(path.join(os.tmpdir(), 'nimbrel-service-e2e-'));
  const args = ['--listen', '127.0.0.1:0', '--data', dataDir, '--test-mode'];
  if (opts.seed) args.push('--seed', opts.seed);
  for (const o of opts.allowOrigins ?? []) args.push('--allow-origin', o);
  const child = start(SERVICE_BIN, args);
  const origin = await waitFor(
    'the stand-in service to listen',
    () => /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(child.output())?.[1],
    30_000,
  ).catch((error: unknown) => {
    throw new Error(`${String(error)}\n${child.output()}`, { cause: error });
  });
  return {
    origin,
    dataDir,
    child,
    testSwitch: async (pathAndQuery, body) => {
      const res = await fetch(origin + pathAndQuery, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(body ?? {}),
      });
      const json: unknown = await res.json();
      if (!res.ok) throw new Error(`${pathAndQuery}: HTTP ${res.status} ${JSON.stringify(json)}`);
      return json;
    },
    close: async () => {
      await child.stop();
      rmSync(dataDir, { recursive: true, force: true });
    },
  };
}
