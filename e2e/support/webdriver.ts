// A small W3C WebDriver client over fetch: enough to drive the shell through WebKitWebDriver.
// Kept to the classic protocol on purpose; WebKitWebDriver's BiDi support is not what we test.

export class WebDriverError extends Error {
  constructor(
    readonly error: string,
    message: string,
  ) {
    super(`${error}: ${message}`);
  }
}

/**
 * Longest a command may take. The driver answers every command, even a slow navigation, well
 * within this; one whose browser went away mid-command may never answer, and a test must fail
 * then rather than hang.
 */
const COMMAND_TIMEOUT_MS = 120_000;
/** Ending a session is quick, or its browser is gone and the caller ends the process itself. */
const DELETE_TIMEOUT_MS = 10_000;

async function call<T>(
  base: string,
  method: string,
  path: string,
  body?: unknown,
  timeoutMs = COMMAND_TIMEOUT_MS,
): Promise<T> {
  const res = await fetch(base + path, {
    method,
    headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
    signal: AbortSignal.timeout(timeoutMs),
  });
  const json = (await res.json()) as { value: unknown };
  const value = json.value as { error?: string; message?: string } | null;
  if (!res.ok || (value && typeof value === 'object' && 'error' in value && value.error)) {
    throw new WebDriverError(value?.error ?? `HTTP ${res.status}`, value?.message ?? '');
  }
  return json.value as T;
}

export class Session {
  private constructor(
    private readonly base: string,
    readonly id: string,
    readonly capabilities: Record<string, unknown>,
  ) {}

  static async create(driverUrl: string, capabilities: Record<string, unknown>): Promise<Session> {
    const value = await call<{ sessionId: string; capabilities: Record<string, unknown> }>(
      driverUrl,
      'POST',
      '/session',
      { capabilities: { alwaysMatch: capabilities } },
    );
    return new Session(driverUrl, value.sessionId, value.capabilities);
  }

  private path(p: string): string {
    return `/session/${this.id}${p}`;
  }

  navigate(url: string): Promise<null> {
    return call(this.base, 'POST', this.path('/url'), { url });
  }

  url(): Promise<string> {
    return call(this.base, 'GET', this.path('/url'));
  }

  title(): Promise<string> {
    return call(this.base, 'GET', this.path('/title'));
  }

  windowRect(): Promise<{ x: number; y: number; width: number; height: number }> {
    return call(this.base, 'GET', this.path('/window/rect'));
  }

  /** Runs a function body in the page; the body gets `args` and may return a promise. */
  execute<T>(body: string, ...args: unknown[]): Promise<T> {
    const script = `const done = arguments[arguments.length - 1];
      const args = Array.prototype.slice.call(arguments, 0, -1);
      Promise.resolve().then(() => (async (...args) => { ${body} })(...args))
        .then((v) => done({ ok: v }), (e) => done({ err: String(e && e.stack || e) }));`;
    return call<{ ok?: T; err?: string }>(this.base, 'POST', this.path('/execute/async'), {
      script,
      args,
    }).then((r) => {
      if (r.err !== undefined) throw new Error(`page script failed: ${r.err}`);
      return r.ok as T;
    });
  }

  /** Any other W3C command of this session, e.g. `command('POST', '/window/maximize', {})`. */
  command<T>(method: string, sub: string, body?: unknown): Promise<T> {
    return call<T>(this.base, method, this.path(sub), body);
  }

  /** A real pointer click on the first element matching a CSS selector (a user gesture). */
  async click(selector: string): Promise<void> {
    const found = await this.command<Record<string, string>>('POST', '/element', {
      using: 'css selector',
      value: selector,
    });
    const id = Object.values(found)[0];
    if (!id) throw new Error(`no element ${selector}`);
    await this.command('POST', `/element/${id}/click`, {});
  }

  /** Types into the first element matching a CSS selector, as keys pressed on it. */
  async type(selector: string, text: string): Promise<void> {
    const found = await this.command<Record<string, string>>('POST', '/element', {
      using: 'css selector',
      value: selector,
    });
    const id = Object.values(found)[0];
    if (!id) throw new Error(`no element ${selector}`);
    await this.command('POST', `/element/${id}/value`, { text });
  }

  async delete(): Promise<void> {
    await call(this.base, 'DELETE', this.path(''), undefined, DELETE_TIMEOUT_MS);
  }
}
