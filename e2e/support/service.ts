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
  /** The stand-in's test switches, typed (see service/MODULES.md, "Test switches"). */
  switches: TestSwitches;
  close: () => Promise<void>;
}

/**
 * Fails, delays or cuts off requests. A request matches when its method (any when not given), its
 * path without the version segment (`*` within a segment, `**` across segments) and its user
 * (e-mail or user id; anyone when not given) fit. After `skip` matching requests, the next `count`
 * (default 1) are answered with `status` and `body`, or dropped without an answer, each after
 * `delayMs`; with neither status nor drop they only wait.
 */
export interface RequestFault {
  path: string;
  method?: string;
  user?: string;
  status?: number;
  /** Any JSON; the default is `{"error", "code": "TEST_FAULT"}`. */
  body?: unknown;
  /** Sent as it is instead of `body` (for malformed answers). */
  rawBody?: string;
  drop?: boolean;
  skip?: number;
  count?: number;
  delayMs?: number;
}

export interface RequestFaultState extends Required<Pick<RequestFault, 'path' | 'skip' | 'count'>> {
  id: number;
  method: string;
  user: string;
  status: number;
  body: string | null;
  drop: boolean;
  delayMs: number;
  matched: number;
  fired: number;
}

/** A request as the stand-in received it; of the Authorization header only its scheme is kept. */
export interface LoggedRequest {
  seq: number;
  at: string;
  method: string;
  /** As sent, without the query. */
  path: string;
  /** Without the version segment. */
  routePath: string;
  query: Record<string, string | string[]>;
  userId: string | null;
  userEmail: string | null;
  /** Lower-case names: content-type, accept, cache-control, x-force-refresh, origin, ... */
  headers: Record<string, string>;
  /** JSON body of an API request, else null. */
  body: unknown;
  /** 0 for socket and stream upgrades and dropped requests. */
  status: number;
  faultId: number | null;
}

export interface RequestLogFilter {
  /** Only requests after this sequence number (see `lastRequestSeq`). */
  since?: number;
  method?: string;
  /** A path pattern as for faults. */
  path?: string;
  /** E-mail or user id. */
  user?: string;
}

export type TicketKind = 'gateway' | 'stream';

/** How fast the stand-in's agent answers; fields left out keep their value. */
export interface AgentPace {
  /** Between "pending" and "thinking", and between "thinking" and the first chunk. */
  stepDelayMs?: number;
  chunkIntervalMs?: number;
  /** Between the chunks of a `/slow` answer. */
  slowChunkIntervalMs?: number;
  /** Every answer in this many chunks; null gives each script its own again. */
  chunkCount?: number | null;
}

export interface AgentPaceState extends Required<AgentPace> {
  /** Answers wait after "thinking" until released. */
  held: boolean;
}

/** Messages stored at once, in one transaction (for paging tests and benchmarks). */
export interface MessageSeed {
  roomId: string;
  /** Replies of this thread instead of room-level messages. */
  threadRootId?: string;
  /** 1..200,000. */
  count: number;
  /** The author; the room's creator when not given. */
  userId?: string;
  /** Texts are this prefix and a running number ("Message 1", ...). */
  text?: string;
}

export interface SeededMessages {
  count: number;
  /** The new ids, ascending; empty for seeds over 1,000 messages. */
  ids: string[];
  lastId: string;
}

export interface TestSwitches {
  /** Adds a fault rule; resolves to its id. */
  failRequests: (rule: RequestFault) => Promise<number>;
  faults: () => Promise<RequestFaultState[]>;
  clearFaults: () => Promise<void>;
  requests: (filter?: RequestLogFilter) => Promise<LoggedRequest[]>;
  /** The newest logged request's sequence number: pass it as `since` to see only what follows. */
  lastRequestSeq: () => Promise<number>;
  clearRequests: () => Promise<void>;
  /** The next `count` ticket requests of that kind fail with 503 (each kind counts on its own). */
  failNextTickets: (kind: TicketKind, count?: number) => Promise<void>;
  authFault: (
    who: { email: string } | { sub: string },
    fault: 'email_claim_missing' | 'session_ended',
  ) => Promise<void>;
  /** Every answer waits this long (0 ends it). */
  delayAll: (ms: number) => Promise<void>;
  advanceClock: (seconds: number) => Promise<void>;
  /** Clears every switch, the fault rules and the request log included. */
  reset: () => Promise<void>;
  agentPace: (pace: AgentPace) => Promise<AgentPaceState>;
  /** Answers stop after "thinking" until `releaseAgent`. */
  holdAgent: () => Promise<AgentPaceState>;
  releaseAgent: () => Promise<AgentPaceState>;
  /** The agent's usual pace, no hold, and an empty send rate limit. */
  resetAgent: () => Promise<AgentPaceState>;
  seedMessages: (seed: MessageSeed) => Promise<SeededMessages>;
}

const snakeKeys = (o: Record<string, unknown>) =>
  Object.fromEntries(
    Object.entries(o)
      .filter(([, v]) => v !== undefined)
      .map(([k, v]) => [k.replace(/[A-Z]/g, (c) => `_${c.toLowerCase()}`), v]),
  );
const camelKeys = <T>(o: Record<string, unknown>) =>
  Object.fromEntries(
    Object.entries(o).map(([k, v]) => [
      k.replace(/_([a-z])/g, (_, c: string) => c.toUpperCase()),
      v,
    ]),
  ) as T;

function testSwitches(origin: string): TestSwitches {
  const call = async (method: string, pathAndQuery: string, body?: unknown) => {
    const res = await fetch(origin + pathAndQuery, {
      method,
      ...(body === undefined
        ? {}
        : { headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) }),
    });
    const json = (await res.json()) as Record<string, unknown>;
    if (!res.ok)
      throw new Error(`${method} ${pathAndQuery}: HTTP ${res.status} ${JSON.stringify(json)}`);
    return json;
  };
  const post = (path: string, body: unknown) => call('POST', path, body);
  return {
    failRequests: async (rule) => Number((await post('/__test/faults', snakeKeys({ ...rule }))).id),
    faults: async () =>
      ((await call('GET', '/__test/faults')).faults as Record<string, unknown>[]).map((f) =>
        camelKeys<RequestFaultState>(f),
      ),
    clearFaults: async () => void (await call('DELETE', '/__test/faults')),
    requests: async (filter = {}) => {
      const query = new URLSearchParams(
        Object.entries(filter)
          .filter(([, v]) => v !== undefined)
          .map(([k, v]) => [k, String(v)]),
      ).toString();
      const answer = await call('GET', `/__test/requests${query ? `?${query}` : ''}`);
      return (answer.requests as Record<string, unknown>[]).map((r) => camelKeys<LoggedRequest>(r));
    },
    // A `since` beyond every entry: only the sequence number comes back.
    lastRequestSeq: async () =>
      Number((await call('GET', `/__test/requests?since=${Number.MAX_SAFE_INTEGER}`)).last_seq),
    clearRequests: async () => void (await call('DELETE', '/__test/requests')),
    failNextTickets: async (kind, count = 1) =>
      void (await post('/__test/fail-next-ticket', { kind, count })),
    authFault: async (who, fault) => void (await post('/__test/auth-fault', { ...who, fault })),
    delayAll: async (ms) => void (await post('/__test/delay', { ms })),
    advanceClock: async (seconds) => void (await post('/__test/clock/advance', { seconds })),
    reset: async () => void (await post('/__test/reset', {})),
    agentPace: async (pace) =>
      camelKeys<AgentPaceState>(await post('/__test/agent/pace', snakeKeys({ ...pace }))),
    holdAgent: async () => camelKeys<AgentPaceState>(await post('/__test/agent/hold', {})),
    releaseAgent: async () => camelKeys<AgentPaceState>(await post('/__test/agent/release', {})),
    resetAgent: async () => camelKeys<AgentPaceState>(await post('/__test/agent/reset', {})),
    seedMessages: async (seed) =>
      camelKeys<SeededMessages>(await post('/__test/messages/seed', snakeKeys({ ...seed }))),
  };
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
    switches: testSwitches(origin),
    close: async () => {
      await child.stop();
      rmSync(dataDir, { recursive: true, force: true });
    },
  };
}
