import { mkdtempSync } from 'node:fs';
import { rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { SHELL_BIN } from './paths';
import { freePort, start, waitFor, type Child } from './process';
import { Session } from './webdriver';

export interface ShellApp {
  session: Session;
  dataHome: string;
  /** What the shell (and its driver) wrote to standard output and error so far. */
  log: () => string;
  close: () => Promise<void>;
}

/**
 * Starts WebKitWebDriver and, through it, the real shell with `--automation`, in a fresh data
 * folder. The driver must run inside the test's X display and session bus (the app inherits the
 * driver's environment).
 */
export async function launchShell(
  extraArgs: string[] = [],
  env: NodeJS.ProcessEnv = {},
): Promise<ShellApp> {
  const dataHome = mkdtempSync(path.join(os.tmpdir(), 'nimbrel-e2e-'));
  const port = await freePort();
  const driver: Child = start('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
    ...process.env,
    XDG_DATA_HOME: dataHome,
    XDG_CONFIG_HOME: path.join(dataHome, 'config'),
    XDG_CACHE_HOME: path.join(dataHome, 'cache'),
    NO_AT_BRIDGE: '1',
    AT_SPI_BUS_ADDRESS: 'unix:path=/nonexistent',
    ...env,
  });
  const driverUrl = `http://127.0.0.1:${port}`;
  await waitFor('WebKitWebDriver', async () => (await fetch(`${driverUrl}/status`)).ok);
  let session: Session;
  try {
    session = await Session.create(driverUrl, {
      browserName: 'nimbrel',
      'webkitgtk:browserOptions': { binary: SHELL_BIN, args: ['--automation', ...extraArgs] },
    });
  } catch (error) {
    await driver.stop();
    throw new Error(`could not start the shell: ${String(error)}\n${driver.output()}`, {
      cause: error,
    });
  }
  // A wrong options key makes the driver start its own browser instead of ours: check the name.
  if (session.capabilities.browserName !== 'nimbrel') {
    await driver.stop();
    throw new Error(`driver launched ${String(session.capabilities.browserName)}, not nimbrel`);
  }
  return {
    session,
    dataHome,
    log: () => driver.output(),
    close: async () => {
      await session.delete().catch(() => undefined);
      await driver.stop();
      await removeDataHome(dataHome);
    },
  };
}

/**
 * The web process may still be writing its shader cache for a moment after the session ends; a
 * folder that will not go away in time is left to the system's temporary-file clean-up rather than
 * failing a test that has passed.
 */
async function removeDataHome(dataHome: string): Promise<void> {
  for (let attempt = 0; attempt < 20; attempt += 1) {
    try {
      await rm(dataHome, { recursive: true, force: true });
      return;
    } catch {
      await new Promise((resolve) => setTimeout(resolve, 250));
    }
  }
  console.warn(`left the shell's data folder ${dataHome} behind: still in use`);
}
