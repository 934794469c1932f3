import { createServer, request, type IncomingMessage, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { WebSocket, WebSocketServer, type RawData } from 'ws';
import {
  answerScripted,
  isScriptedPath,
  roomStream,
  type ChatCommand,
  type HistoryCall,
  type ScriptedRoom,
} from './scripted-room';
import type { Service } from './service';

export interface ScriptedService {
  /** Where the app's API and gateway go: this front, not the stand-in. */
  origin: string;
  calls: HistoryCall[];
  commands: ChatCommand[];
  /** Plays one event of the service's side of the room's chat stream. */
  emit(data: Record<string, unknown>): void;
  close(): Promise<void>;
}

const HOP_HEADERS = new Set(['connection', 'keep-alive', 'transfer-encoding', 'upgrade', 'host']);

function forwardedHeaders(req: IncomingMessage, target: URL) {
  const headers: Record<string, string | string[]> = { host: target.host };
  for (const [name, value] of Object.entries(req.headers)) {
    if (value !== undefined && !HOP_HEADERS.has(name)) headers[name] = value;
  }
  return headers;
}

/**
 * A front for the stand-in that answers one scripted room itself, for an app that cannot have
 * its requests intercepted in the page (the desktop shell). Every other request and gateway frame
 * goes on to the stand-in unchanged.
 */
export async function startScriptedService(
  service: Service,
  room: ScriptedRoom,
): Promise<ScriptedService> {
  const target = new URL(service.origin);
  const calls: HistoryCall[] = [];
  const commands: ChatCommand[] = [];
  const stream = roomStream(room.roomId);
  const appSides = new Set<WebSocket>();

  const server: Server = createServer((req, res) => {
    const url = new URL(req.url ?? '/', service.origin);
    if (isScriptedPath(room, url.pathname)) {
      const cors = {
        'access-control-allow-origin': req.headers.origin ?? '*',
        'access-control-allow-credentials': 'true',
        'access-control-allow-headers':
          'authorization, content-type, cache-control, x-force-refresh',
        'access-control-allow-methods': 'GET, POST, PUT, PATCH, DELETE, OPTIONS',
      };
      if (req.method === 'OPTIONS') {
        res.writeHead(204, cors).end();
        return;
      }
      req.resume();
      const answer = answerScripted(room, url, calls);
      res.writeHead(answer.status, { ...cors, 'content-type': 'application/json' });
      res.end(JSON.stringify(answer.body));
      return;
    }
    const onward = request(
      url,
      { method: req.method, headers: forwardedHeaders(req, target) },
      (answer) => {
        res.writeHead(answer.statusCode ?? 502, answer.headers);
        answer.pipe(res);
      },
    );
    onward.on('error', () => res.writeHead(502).end());
    req.pipe(onward);
  });

  const sockets = new WebSocketServer({ noServer: true });
  server.on('upgrade', (req, socket, head) => {
    const onwardUrl = new URL(req.url ?? '/', service.origin);
    onwardUrl.protocol = 'ws:';
    sockets.handleUpgrade(req, socket, head, (app) => {
      const upstream = new WebSocket(onwardUrl, { headers: forwardedHeaders(req, target) });
      const waiting: RawData[] = [];
      appSides.add(app);
      app.on('message', (data, binary) => {
        const own = binary ? undefined : stream.ownFrame(String(data));
        if (own) {
          if (own.type === 'subscribe') app.send(stream.event({ status: 'subscribed' }));
          if (own.command) commands.push(own.command);
        } else if (upstream.readyState === WebSocket.OPEN) upstream.send(data, { binary });
        else waiting.push(data);
      });
      upstream.on('open', () => {
        for (const data of waiting.splice(0)) upstream.send(data);
      });
      upstream.on('message', (data, binary) => {
        if (binary || !stream.isRefusal(String(data))) app.send(data, { binary });
      });
      const end = () => {
        appSides.delete(app);
        app.terminate();
        upstream.terminate();
      };
      app.on('close', end);
      upstream.on('close', end);
      upstream.on('error', end);
    });
  });

  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  return {
    origin: `http://127.0.0.1:${port}`,
    calls,
    commands,
    emit: (data) => {
      for (const app of appSides) app.send(stream.event(data));
    },
    close: async () => {
      for (const app of appSides) app.terminate();
      sockets.close();
      server.closeAllConnections();
      await new Promise<void>((resolve) => server.close(() => resolve()));
    },
  };
}
