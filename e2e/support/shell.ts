import {
  existsSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  writeFileSync,
} from 'node:fs';
import { spawn } from 'node:child_process';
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
  /** The shell's process id (a child of the driver this launch started). */
  pid: number;
  /** Whether the shell's process has ended (it quit, or was ended). */
  exited: () => boolean;
  close: () => Promise<void>;
}

export interface LaunchOptions {
  /** Start on this data folder (a restart) instead of a fresh one. */
  dataHome?: string;
  /** Leave the data folder in place on close, for a later restart; the caller removes it. */
  keepDataHome?: boolean;
}

/**
 * Starts WebKitWebDriver and, through it, the real shell with `--automation`, in a fresh data
 * folder, or in `dataHome` (which then outlives the app, so a relaunch finds what it stored).
 * The driver must run inside the test's X display and session bus (the app inherits the
 * driver's environment).
 */
export async function launchShell(
  extraArgs: string[] = [],
  env: NodeJS.ProcessEnv = {},
  options: LaunchOptions = {},
): Promise<ShellApp> {
  const dataHome = options.dataHome ?? mkdtempSync(path.join(os.tmpdir(), 'nimbrel-e2e-'));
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
  const pid = childPids(driver.proc.pid!).find((child) =>
    commandOf(child).includes('--automation'),
  );
  if (pid === undefined) {
    await driver.stop();
    throw new Error(`the driver started no shell:\n${driver.output()}`);
  }
  return {
    session,
    dataHome,
    pid,
    exited: () => !isRunning(pid),
    log: () => driver.output(),
    close: async () => {
      await session.delete().catch(() => undefined);
      await driver.stop();
      // A session the driver dropped (a crashed page ends it) leaves the shell running.
      await endProcess(pid);
      if (!options.keepDataHome) await removeDataHome(dataHome);
    },
  };
}

/**
 * The web process may still be writing its shader cache for a moment after the session ends; a
 * folder that will not go away in time is left to the system's temporary-file clean-up rather than
 * failing a test that has passed.
 */
/** The ids of a process's children, read from /proc. */
function childPids(parent: number): number[] {
  return readdirSync('/proc')
    .filter((name) => /^\d+$/.test(name))
    .filter((name) => {
      try {
        // "pid (comm) state ppid …": the name may hold spaces, so read after its closing bracket.
        const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
        return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]) === parent;
      } catch {
        return false;
      }
    })
    .map(Number);
}

function commandOf(pid: number): string {
  try {
    return readFileSync(`/proc/${pid}/cmdline`, 'utf8').replaceAll('\0', ' ');
  } catch {
    return '';
  }
}

// Still our shell: an ended process has no command line (a zombie's is empty), and a reused id
// would show another program's.
const isRunning = (pid: number) => commandOf(pid).includes(`${SHELL_BIN} --automation`);

/** Ends the shell this launch started, politely first. */
async function endProcess(pid: number): Promise<void> {
  for (const [signal, waitMs] of [
    ['SIGTERM', 5000],
    ['SIGKILL', 2000],
  ] as const) {
    if (!isRunning(pid)) return;
    process.kill(pid, signal);
    const deadline = Date.now() + waitMs;
    while (isRunning(pid) && Date.now() < deadline) await new Promise((r) => setTimeout(r, 50));
  }
}

export async function removeDataHome(dataHome: string): Promise<void> {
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

/**
 * Registers a stand-in system browser for web addresses in the shell's data folder: it appends
 * each address it is asked to open to the returned file, one per line.
 */
export function installFakeBrowser(dataHome: string): string {
  const opened = path.join(dataHome, 'opened.txt');
  const browser = path.join(dataHome, 'fake-browser.sh');
  writeFileSync(browser, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`, { mode: 0o755 });
  mkdirSync(path.join(dataHome, 'applications'), { recursive: true });
  writeFileSync(
    path.join(dataHome, 'applications', 'fake-browser.desktop'),
    `[Desktop Entry]\nType=Application\nName=Fake browser\nExec=${browser} %u\n` +
      'MimeType=x-scheme-handler/http;x-scheme-handler/https;\n',
  );
  mkdirSync(path.join(dataHome, 'config'), { recursive: true });
  writeFileSync(
    path.join(dataHome, 'config', 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/http=fake-browser.desktop\n' +
      'x-scheme-handler/https=fake-browser.desktop\n',
  );
  return opened;
}

/** The addresses the fake browser was asked to open so far. */
export function openedAddresses(opened: string): string[] {
  return existsSync(opened) ? readFileSync(opened, 'utf8').split('\n').filter(Boolean) : [];
}

/** Calls a host operation from the page; resolves with its result. */
export const invokeHost = <T>(app: ShellApp, op: string, args?: unknown) =>
  app.session.execute<T>('return window.__NIMBREL_HOST__.invoke(args[0], args[1]);', op, args);

/** Places a clickable link at a fixed spot above everything, so a real pointer click reaches it. */
export const placeLink = (app: ShellApp, id: string, href: string, attributes = {}) =>
  app.session.execute(
    `const a = document.createElement('a');
     Object.assign(a, { id: args[0], href: args[1], textContent: args[0] }, args[2]);
     const taken = document.querySelectorAll('[data-e2e-link]').length;
     a.setAttribute('data-e2e-link', '');
     a.style.cssText = 'position:fixed;z-index:2147483647;left:10px;width:120px;height:20px;' +
       'background:#fff;top:' + (100 + taken * 30) + 'px';
     document.body.append(a);
     return true;`,
    id,
    href,
    attributes,
  );

/**
 * Runs `body` with the session inside a sandboxed frame of untrusted inline content (an opaque
 * origin) placed over our page, then returns the session to the page.
 */
export async function inSandboxedFrame<T>(app: ShellApp, body: () => Promise<T>): Promise<T> {
  await app.session.execute(`
    const frame = document.createElement('iframe');
    frame.id = 'e2e-sandboxed';
    frame.sandbox = 'allow-scripts';
    frame.srcdoc = '<p>untrusted content</p>';
    frame.style.cssText = 'position:fixed;left:0;top:0;width:300px;height:200px;z-index:2147483647';
    const loaded = new Promise((resolve) => frame.addEventListener('load', resolve, { once: true }));
    document.body.append(frame);
    await loaded;
    return true;`);
  const frame = await app.session.command<Record<string, string>>('POST', '/element', {
    using: 'css selector',
    value: '#e2e-sandboxed',
  });
  await app.session.command('POST', '/frame', { id: frame });
  try {
    return await body();
  } finally {
    await app.session.command('POST', '/frame', { id: null });
    await app.session.execute(`document.getElementById('e2e-sandboxed')?.remove(); return true;`);
  }
}

/** Starts the shell as the system would for clicked links, and waits for it to exit. */
export function secondLaunch(
  dataHome: string,
  ...links: string[]
): Promise<{ code: number | null; out: string }> {
  return new Promise((resolve, reject) => {
    const proc = spawn(SHELL_BIN, links, {
      env: {
        ...process.env,
        XDG_DATA_HOME: dataHome,
        XDG_CONFIG_HOME: `${dataHome}/config`,
        XDG_CACHE_HOME: `${dataHome}/cache`,
        NO_AT_BRIDGE: '1',
        AT_SPI_BUS_ADDRESS: 'unix:path=/nonexistent',
      },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let out = '';
    proc.stdout.on('data', (d: Buffer) => (out += d.toString()));
    proc.stderr.on('data', (d: Buffer) => (out += d.toString()));
    const timer = setTimeout(() => {
      proc.kill('SIGKILL');
      reject(new Error(`the second launch did not exit:\n${out}`));
    }, 30_000);
    proc.once('exit', (code) => {
      clearTimeout(timer);
      resolve({ code, out });
    });
  });
}
