import { vi } from 'vitest';
import { NotificationStream, type StreamEventHandler } from './NotificationStream';
import type { EventSourceLike, StreamEnvironment } from './streamEnvironment';

type Listener = (event: { data?: unknown }) => void;

/** An event source the test drives: emit named events, or fail it. */
export class FakeEventSource implements EventSourceLike {
  readyState = 0;
  private readonly listeners = new Map<string, Listener[]>();
  constructor(readonly url: string) {}
  addEventListener(type: string, listener: Listener): void {
    this.listeners.set(type, [...(this.listeners.get(type) ?? []), listener]);
  }
  close(): void {
    this.readyState = 2;
  }
  emit(type: string, data?: string): void {
    if (type === 'connected') this.readyState = 1;
    for (const listener of this.listeners.get(type) ?? []) listener({ data });
  }
  fail(): void {
    this.emit('error');
  }
}

/**
 * A stream on fake timers with hand-answered tickets, a fixed jitter and switchable visibility and
 * network. Needs vi.useFakeTimers().
 */
export function createStreamHarness(jitter = 0.5) {
  const sources: FakeEventSource[] = [];
  const tickets: { resolve(t: string): void; reject(e: unknown): void }[] = [];
  const visibility = { visible: true, listeners: new Set<() => void>() };
  const network = new Set<(online: boolean) => void>();
  const events: [string, string][] = [];
  const log = { error: vi.fn(), warn: vi.fn(), info: vi.fn() };
  let ticketCount = 0;
  const env: StreamEnvironment = {
    clock: {
      now: () => Date.now(),
      setTimeout: (cb, ms) => setTimeout(cb, ms),
      clearTimeout: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
    },
    createEventSource: (url) => {
      const source = new FakeEventSource(url);
      sources.push(source);
      return source;
    },
    fetchTicket: () =>
      new Promise<string>((resolve, reject) => {
        tickets.push({ resolve, reject });
      }),
    streamUrl: (ticket) => `sse://stream?ticket=${ticket}`,
    visibility: {
      isVisible: () => visibility.visible,
      subscribe(listener) {
        visibility.listeners.add(listener);
        return () => visibility.listeners.delete(listener);
      },
    },
    network: {
      subscribe(listener) {
        network.add(listener);
        return () => network.delete(listener);
      },
    },
    random: () => jitter,
    log,
  };
  const onEvent: StreamEventHandler = (name, data) => events.push([name, data]);
  const stream = new NotificationStream(onEvent, env);
  return {
    stream,
    sources,
    tickets,
    events,
    log,
    latest: () => sources[sources.length - 1]!,
    /** Answers the oldest pending ticket request and lets the promise settle. */
    async answerTicket(result: string | Error = `t${++ticketCount}`) {
      const pending = tickets.shift();
      if (!pending) throw new Error('no ticket was asked for');
      if (result instanceof Error) pending.reject(result);
      else pending.resolve(result);
      await Promise.resolve();
      await Promise.resolve();
    },
    setVisible(visible: boolean) {
      visibility.visible = visible;
      for (const listener of visibility.listeners) listener();
    },
    setOnline(online: boolean) {
      for (const listener of network) listener(online);
    },
  };
}
