import type { Page, WebSocketRoute } from 'playwright-core';
import type { Service } from './service';
import { submitProviderPage } from './web-stack';

/** The agent's user id, the author of every record without one. */
export const AGENT_ID = '00000000-0000-0000-0000-000000000001';

export type WireMessage = Record<string, unknown> & { id: string };

export interface ScriptedRoom {
  roomId: string;
  meta: Record<string, unknown>;
  /** Room-level history, ascending ids. */
  messages: WireMessage[];
  /** Thread histories by root id: the root and its replies. */
  threads?: Record<string, { root: WireMessage; replies: WireMessage[] }>;
  /** The reader has been taken out of the room: its reads are refused. */
  removed?: boolean;
}

/** A command the page sent on the room's chat stream: its name and arguments (as sent). */
export interface ChatCommand {
  name: string;
  args: Record<string, unknown>;
}

export interface HistoryCall {
  path: string;
  direction: string | null;
  anchor: string | null;
}

/** A page of a sorted history the way the service pages it, with its next markers. */
export function pageOf(list: readonly WireMessage[], query: URLSearchParams, size = 50) {
  const direction = query.get('direction') ?? 'before';
  const anchor = query.get('anchor_message_id');
  let start: number;
  if (direction === 'after') {
    const at = list.findIndex((m) => anchor !== null && m.id > anchor);
    start = at === -1 ? list.length : at;
  } else if (direction === 'around' && anchor !== null) {
    const at = list.findIndex((m) => m.id >= anchor);
    start = Math.max(0, (at === -1 ? list.length : at) - Math.floor(size / 2));
  } else {
    const end = anchor === null ? list.length : list.findIndex((m) => m.id >= anchor);
    const stop = end === -1 ? list.length : end;
    start = Math.max(0, stop - size);
  }
  const slice = list.slice(start, start + size);
  const first = slice[0];
  const last = slice.at(-1);
  return {
    conversation: { messages: slice },
    ...(first && start > 0 ? { next_before_message_id: first.id } : {}),
    ...(last && start + slice.length < list.length ? { next_after_message_id: last.id } : {}),
  };
}

/** The requests a scripted room answers itself: its description, histories and read marks. */
export function isScriptedPath(room: ScriptedRoom, pathname: string): boolean {
  return (
    pathname.startsWith(`/api/v1/channels/${room.roomId}/`) ||
    pathname.startsWith(`/api/v1/messages/${room.roomId}/`)
  );
}

/** The answer to one of a scripted room's requests; history reads are added to `calls`. */
export function answerScripted(
  room: ScriptedRoom,
  url: URL,
  calls: HistoryCall[],
): { status: number; body: unknown } {
  const path = url.pathname.replace('/api/v1', '');
  const call = () =>
    calls.push({
      path,
      direction: url.searchParams.get('direction'),
      anchor: url.searchParams.get('anchor_message_id'),
    });
  if (room.removed) return { status: 403, body: { error: 'You are not a member of this room' } };
  if (path === `/channels/${room.roomId}/meta`) return { status: 200, body: { meta: room.meta } };
  if (path.endsWith('/last_read_message')) return { status: 200, body: { success: true } };
  const thread = /^\/messages\/[^/]+\/replies\/([^/]+)\/history$/.exec(path);
  if (thread) {
    call();
    const found = room.threads?.[decodeURIComponent(thread[1]!)];
    if (!found) return { status: 404, body: { error: 'Not found' } };
    const answer = pageOf(found.replies, url.searchParams);
    return {
      status: 200,
      body: { ...answer, conversation: { ...answer.conversation, reply_root_message: found.root } },
    };
  }
  if (path === `/messages/${room.roomId}/history`) {
    call();
    return { status: 200, body: pageOf(room.messages, url.searchParams) };
  }
  return { status: 404, body: { error: 'Not scripted' } };
}

/**
 * The room's chat stream as the test plays it: the room's own frames from the page are the
 * test's (it acknowledges the subscription and keeps the commands); everything else goes on to
 * the stand-in, which refuses the room it does not know.
 */
export function roomStream(roomId: string) {
  const streamKey = `channel:${roomId}::chat`;
  return {
    event: (data: Record<string, unknown>) =>
      JSON.stringify({ v: 1, type: 'event', payload: { stream_key: streamKey, data } }),
    /** The room's own frame from the page, or undefined for one to pass on. */
    ownFrame(text: string): { type: string; command?: ChatCommand } | undefined {
      const frame = JSON.parse(text) as {
        type: string;
        payload?: { stream_key?: string; name?: string; args?: Record<string, unknown> };
      };
      if (frame.payload?.stream_key !== streamKey) return undefined;
      return {
        type: frame.type,
        ...(frame.type === 'command'
          ? { command: { name: frame.payload.name ?? '', args: frame.payload.args ?? {} } }
          : {}),
      };
    },
    isRefusal: (text: string) => text.includes('"error"') && text.includes(streamKey),
  };
}

/**
 * Answers a room's description and histories in the page from fixtures, in place of a service
 * that would have to hold them; everything else still goes to the stand-in. The gateway socket
 * passes through, except the stand-in's refusal of the room it does not know; `emit` plays the
 * service's side of the room's chat stream. Returns the history reads the page made, in order.
 */
export async function scriptRoom(page: Page, siteOrigin: string, room: ScriptedRoom) {
  const calls: HistoryCall[] = [];
  // While held, reads of older pages wait: a test can look at the list before one arrives.
  let held: { promise: Promise<void>; release: () => void } | undefined;
  const olderPages = {
    hold() {
      let release = () => {};
      const promise = new Promise<void>((resolve) => (release = resolve));
      held = { promise, release };
    },
    release() {
      held?.release();
      held = undefined;
    },
  };
  const pageSides: WebSocketRoute[] = [];
  const commands: ChatCommand[] = [];
  const stream = roomStream(room.roomId);
  await page.routeWebSocket(
    (url) => url.pathname.includes('/gateway/'),
    (socket) => {
      const server = socket.connectToServer();
      pageSides.push(socket);
      socket.onMessage((message) => {
        const own = stream.ownFrame(String(message));
        if (!own) return server.send(message);
        if (own.type === 'subscribe') socket.send(stream.event({ status: 'subscribed' }));
        if (own.command) commands.push(own.command);
      });
      server.onMessage((message) => {
        if (!stream.isRefusal(String(message))) socket.send(message);
      });
    },
  );
  const emit = (data: Record<string, unknown>) => {
    for (const socket of pageSides) socket.send(stream.event(data));
  };
  const cors = {
    'access-control-allow-origin': siteOrigin,
    'access-control-allow-credentials': 'true',
    'access-control-allow-headers': 'authorization, content-type, cache-control, x-force-refresh',
    'access-control-allow-methods': 'GET, POST, PUT, PATCH, DELETE, OPTIONS',
  };
  await page.route(
    (url) => isScriptedPath(room, url.pathname),
    async (route) => {
      const request = route.request();
      if (request.method() === 'OPTIONS') return route.fulfill({ status: 204, headers: cors });
      const url = new URL(request.url());
      const older =
        url.pathname.endsWith(`/messages/${room.roomId}/history`) &&
        url.searchParams.get('direction') === 'before' &&
        url.searchParams.has('anchor_message_id');
      const answer = answerScripted(room, url, calls);
      if (older && held) await held.promise;
      return route.fulfill({
        status: answer.status,
        headers: cors,
        contentType: 'application/json',
        body: JSON.stringify(answer.body),
      });
    },
  );
  return { calls, commands, emit, olderPages };
}

/** The signed-in person as the app keeps them, read in the page (a function body). */
export const CURRENT_USER_SCRIPT = `
  const raw = sessionStorage.getItem('session_currentUser') ??
    localStorage.getItem('session_currentUser');
  const user = JSON.parse(raw ?? '{}');
  return { id: user.id, name: user.name ?? 'Me' };`;

/** Signs a new reader in on the web build through the stand-in's provider page. */
export async function signInReader(
  page: Page,
  siteOrigin: string,
  service: Service,
  email: string,
): Promise<{ id: string; name: string }> {
  await page.goto(`${siteOrigin}/`);
  await page.getByTestId('login-screen').waitFor({ timeout: 30_000 });
  await page.getByTestId('login-email').click();
  await submitProviderPage(page, service, email);
  await page.getByTestId('signed-in-area').waitFor({ timeout: 30_000 });
  return page.evaluate(
    (body) => new Function(body)() as { id: string; name: string },
    CURRENT_USER_SCRIPT,
  );
}

/** Message ids of 19 digits that sort as they count, as the service's do. */
export const messageId = (n: number) => String(1_000_000_000_000_000_000n + BigInt(n));
