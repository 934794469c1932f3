import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { waitFor } from '../support/process';
import { launchShell, type ShellApp } from '../support/shell';

const count = (text: string, line: string) => text.split(line).length - 1;
const CRASHED = 'nimbrel: the web content process crashed\n';
const BACK = 'nimbrel: the page is back after the crash\n';
const GAVE_UP = 'crashed its content process 4 times within 60 s; not reloading it again';

// Crashes come from the shell's test-only trigger (SIGUSR2 under --automation): the driver ends
// its session when the page crashes, so everything after the first crash is read from the log.
describe('content process crash recovery in the desktop shell', () => {
  let app: ShellApp;

  const crash = async () => {
    const before = count(app.log(), CRASHED);
    process.kill(app.pid, 'SIGUSR2');
    await waitFor('the crash', () => (count(app.log(), CRASHED) > before ? true : undefined));
  };

  beforeAll(async () => {
    app = await launchShell();
    await waitFor('the sign-in screen', () =>
      app.session.execute<boolean>(
        `return !!document.querySelector('[data-testid="login-screen"]');`,
      ),
    );
  });
  afterAll(async () => {
    await app?.close();
  });

  it('reloads the page after a crash, three times within a minute and no more', async () => {
    for (let crashes = 1; crashes <= 3; crashes += 1) {
      await crash();
      await waitFor(`the page back after crash ${crashes}`, () =>
        count(app.log(), BACK) === crashes ? true : undefined,
      );
    }
    expect(app.log()).not.toContain(GAVE_UP);
    await crash();
    await waitFor('the shell to give up', () => (app.log().includes(GAVE_UP) ? true : undefined));
    expect(count(app.log(), CRASHED)).toBe(4);
    expect(count(app.log(), BACK)).toBe(3);
  });
});
