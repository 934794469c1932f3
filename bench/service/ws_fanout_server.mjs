// The comparison point for the gateway's fan-out: the same envelope protocol (subscribe with an
// acknowledgement, ping/pong, one shared frame per publish) on Node's `ws`. It checks no ticket
// and no access, so it is, if anything, favoured.
import http from 'node:http';
import { WebSocketServer } from 'ws';

const port = Number(process.argv[2] ?? 0);
const streams = new Map(); // stream key -> Set of sockets

const envelope = (type, payload) => JSON.stringify({ v: 1, type, payload });

const server = http.createServer((req, res) => {
  if (req.method !== 'POST' || req.url !== '/__test/realtime/publish') {
    res.writeHead(404, { 'content-type': 'application/json' });
    res.end('{"error":"Not found","code":"NOT_FOUND"}');
    return;
  }
  const chunks = [];
  req.on('data', (c) => chunks.push(c));
  req.on('end', () => {
    let body;
    try {
      body = JSON.parse(Buffer.concat(chunks).toString('utf8'));
    } catch {
      res.writeHead(400, { 'content-type': 'application/json' });
      res.end('{"error":"Invalid JSON","code":"BAD_REQUEST"}');
      return;
    }
    const frame = envelope('event', { stream_key: body.stream_key, data: body.data });
    let delivered = 0;
    for (const ws of streams.get(body.stream_key) ?? []) {
      ws.send(frame);
      delivered += 1;
    }
    res.writeHead(200, { 'content-type': 'application/json' });
    res.end(JSON.stringify({ delivered }));
  });
});

const wss = new WebSocketServer({ noServer: true, maxPayload: 1 << 20 });
server.on('upgrade', (req, socket, head) => {
  if (!req.url.startsWith('/ws/gateway/') && !req.url.startsWith('/ws/v1/gateway/')) {
    socket.destroy();
    return;
  }
  wss.handleUpgrade(req, socket, head, (ws) => {
    const keys = new Set();
    ws.on('message', (data) => {
      let msg;
      try {
        msg = JSON.parse(data.toString('utf8'));
      } catch {
        ws.send(envelope('error', { code: 'invalid_message', message: 'frame is not valid JSON' }));
        return;
      }
      const key = msg?.payload?.stream_key;
      if (msg?.type === 'ping') {
        ws.send(envelope('pong', {}));
      } else if (msg?.type === 'subscribe' && typeof key === 'string') {
        if (!streams.has(key)) streams.set(key, new Set());
        streams.get(key).add(ws);
        keys.add(key);
        ws.send(envelope('event', { stream_key: key, data: { status: 'subscribed', stream_key: key } }));
      } else if (msg?.type === 'unsubscribe' && typeof key === 'string') {
        streams.get(key)?.delete(ws);
        keys.delete(key);
        ws.send(envelope('event', { stream_key: key, data: { status: 'unsubscribed', stream_key: key } }));
      }
    });
    ws.on('close', () => {
      for (const key of keys) streams.get(key)?.delete(ws);
    });
  });
});

server.listen(port, '127.0.0.1', () => {
  // The driver reads the port from this line.
  console.log(`listening ${server.address().port}`);
});
