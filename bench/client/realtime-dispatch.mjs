// Cost of one inbound gateway frame, from socket message to the last of 50 handlers: decoding
// (JSON parse + camelCase keys) and dispatch. The engine is bundled from the client sources with
// Vite, driven with a fake socket, and timed in-process with no network.
//   node bench/client/realtime-dispatch.mjs
import { bundleClientModules } from './bundle.mjs';

const HANDLERS = 50;
const ROUNDS = 7;

const modules = await bundleClientModules({
  gateway: 'client/conversations/realtime/RealtimeGateway.ts',
  envelope: 'client/conversations/realtime/envelope.ts',
});
const { RealtimeGateway } = modules.gateway;
const { decodeInboundMessage } = modules.envelope;

class BenchSocket {
  readyState = 0;
  onopen = null;
  onmessage = null;
  onclose = null;
  onerror = null;
  send() {}
  close() {
    this.readyState = 3;
  }
}

let socket;
const gateway = new RealtimeGateway({
  workspaceId: 'ws',
  environment: {
    createSocket: () => (socket = new BenchSocket()),
    fetchTicket: async () => ({ ticket: 't' }),
    socketUrl: () => 'ws://bench',
    visibility: { isVisible: () => true, subscribe: () => () => {} },
    network: { subscribe: () => () => {} },
    log: console,
  },
  settings: { heartbeatInterval: 3_600_000 },
});
gateway.start();
await new Promise((resolve) => setTimeout(resolve, 0));
socket.readyState = 1;
socket.onopen({});

// Each handler filters by its room's key, as chat bindings do; one of them is the frame's room.
let delivered = 0;
for (let i = 0; i < HANDLERS; i++) {
  const key = `channel:room-${i}::chat`;
  gateway.addEventHandler((streamKey, data) => {
    if (streamKey === key && data.event !== undefined) delivered++;
  });
}

const chunkText = 'The answer so far, with a little **Markdown** and `code`. '.repeat(16);
function chunkFrame(content, parts) {
  return {
    v: 1,
    type: 'event',
    payload: {
      stream_key: 'channel:room-7::chat',
      data: {
        event: 'ai_chunk_broadcast',
        triggering_message_id: '1765880000000000001',
        thread_root_id: null,
        content,
        messages_until_now: parts,
      },
    },
  };
}
const frames = {
  'typing_started (≈0.2 kB)': {
    v: 1,
    type: 'event',
    payload: {
      stream_key: 'channel:room-7::chat',
      data: { event: 'typing_started', user_id: 'u1', user_name: 'Ada', channel_id: 'room-7' },
    },
  },
  'ai_chunk_broadcast (≈2 kB)': chunkFrame(chunkText, [
    { type: 'text', content: chunkText },
    { type: 'tool_use', tool_name: 'search', tool_input: { query: 'x' } },
  ]),
};

// The last chunk of a 20 kB answer: every chunk holds the whole answer so far, in `content` and
// again in its streamed parts.
const longAnswer = chunkText.repeat(Math.ceil(20_000 / chunkText.length)).slice(0, 20_000);
frames['ai_chunk_broadcast, 20 kB answer (≈41 kB)'] = chunkFrame(longAnswer, [
  { content: longAnswer, msg_type: null, is_complete: false },
]);

function time(fn, iterations) {
  const samples = [];
  for (let round = 0; round < ROUNDS; round++) {
    const start = process.hrtime.bigint();
    for (let i = 0; i < iterations; i++) fn();
    samples.push(Number(process.hrtime.bigint() - start) / iterations);
  }
  samples.sort((a, b) => a - b);
  return samples[Math.floor(samples.length / 2)];
}

console.log(`| Frame | decode only | decode + dispatch to ${HANDLERS} handlers |`);
console.log('|---|---|---|');
for (const [name, frame] of Object.entries(frames)) {
  const text = JSON.stringify(frame);
  const message = { data: text };
  const quietLog = { error() {} };
  const iterations = text.length > 10_000 ? 2000 : 50_000;
  time(() => socket.onmessage(message), iterations / 10); // warm-up
  const decode = time(() => decodeInboundMessage(text, quietLog), iterations);
  const full = time(() => socket.onmessage(message), iterations);
  console.log(`| ${name} | ${(decode / 1000).toFixed(2)} µs | ${(full / 1000).toFixed(2)} µs |`);
}
if (delivered === 0) throw new Error('no handler saw its frame');
gateway.destroy();
