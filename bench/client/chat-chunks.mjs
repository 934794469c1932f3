// Cost of one streamed chunk of an agent answer in the room chat controller, excluding drawing:
// a 20 kB answer arriving as 500 "ai_chunk_broadcast" events, each holding the whole answer so
// far. Per chunk the controller checks the answer's stage, maps the streamed parts, replaces the
// slot record in the message store and tells the slot's row (one listener, standing for the
// mounted row). The engines are bundled from the client sources with Vite (production,
// minified) and driven in-process with a fake gateway: no network, no decoding.
// Decoding of the same frames is timed separately with the gateway's decoder.
//   node bench/client/chat-chunks.mjs
import { bundleClientModules } from './bundle.mjs';

const ANSWER_CHARS = 20_000;
const CHUNKS = 500;
const ROUNDS = 9;

const modules = await bundleClientModules({
  controller: 'client/conversations/chat/RoomChatController.ts',
  store: 'client/conversations/messages/RoomMessageStore.ts',
  lists: 'client/conversations/messages/EphemeralLists.ts',
  envelope: 'client/conversations/realtime/envelope.ts',
});
const { RoomChatController } = modules.controller;
const { RoomMessageStore } = modules.store;
const { EphemeralLists } = modules.lists;
const { decodeInboundMessage } = modules.envelope;

// A Markdown answer with paragraphs, a list and a code block, cut into 500 growing prefixes.
const paragraph =
  'The answer so far, with a little **Markdown**, `inline code` and a [link](https://example.test). ';
let answer = '';
for (let i = 0; answer.length < ANSWER_CHARS; i++) {
  answer += i % 9 === 8 ? '\n```ts\nconst value = compute(input);\n```\n' : paragraph;
  if (i % 5 === 4) answer += '\n\n- a point\n- another point\n\n';
}
answer = answer.slice(0, ANSWER_CHARS);
const prefixes = Array.from({ length: CHUNKS }, (_, i) =>
  answer.slice(0, Math.ceil((ANSWER_CHARS * (i + 1)) / CHUNKS)),
);

const handlers = new Set();
const gateway = {
  connectionStatus: 'connected',
  isConnected: true,
  subscribeState: () => () => {},
  subscribe() {},
  unsubscribe() {},
  sendCommand() {},
  addEventHandler: (handler) => handlers.add(handler),
  removeEventHandler: (handler) => handlers.delete(handler),
};
const history = {
  getSnapshot: () => ({ isLoading: false, isRefreshing: false, isStale: false }),
  subscribe: () => () => {},
  refetchInitial: async () => {},
  fetchLatest: async () => ({ records: [] }),
};
const store = new RoomMessageStore();
const controller = new RoomChatController(
  { roomId: 'room' },
  {
    gateway,
    history,
    store,
    ephemeral: new EphemeralLists(),
    navigate() {},
    repliesEnabled: () => true,
    currentUser: () => ({ id: 'me' }),
    log: { warn() {}, error() {}, info() {} },
  },
);
controller.start();
controller.setFocused(true);

const key = 'channel:room::chat';
function chunkEvent(trigger, text) {
  return {
    event: 'ai_chunk_broadcast',
    triggeringMessageId: trigger,
    threadRootId: trigger,
    content: text,
    messagesUntilNow: [{ content: text, msgType: null, isComplete: false }],
  };
}

let rowRedraws = 0;
function streamOneAnswer(trigger) {
  const stop = store.subscribeRecord('room', `${trigger}_response_slot`, () => rowRedraws++);
  const events = prefixes.map((text) => chunkEvent(trigger, text));
  const cpu = process.cpuUsage();
  const start = process.hrtime.bigint();
  for (const data of events) for (const handler of handlers) handler(key, data);
  const wall = Number(process.hrtime.bigint() - start) / CHUNKS;
  const used = process.cpuUsage(cpu);
  stop();
  return { wall, cpu: ((used.user + used.system) * 1000) / CHUNKS };
}

for (let i = 0; i < 3; i++) streamOneAnswer(`warm-${i}`);
rowRedraws = 0;
const rounds = [];
for (let round = 0; round < ROUNDS; round++) rounds.push(streamOneAnswer(`m-${round}`));
const perChunk = rounds.map((r) => r.wall).sort((a, b) => a - b);
const perChunkCpu = rounds.map((r) => r.cpu).sort((a, b) => a - b);
if (rowRedraws !== ROUNDS * CHUNKS)
  throw new Error(`expected one row redraw per chunk, saw ${rowRedraws}`);

// Decoding the frames as they come over the socket (JSON + camelCase keys).
const frameText = (text) =>
  JSON.stringify({
    v: 1,
    type: 'event',
    payload: {
      stream_key: key,
      data: {
        event: 'ai_chunk_broadcast',
        triggering_message_id: 'm',
        thread_root_id: 'm',
        content: text,
        messages_until_now: [{ content: text, msg_type: null, is_complete: false }],
      },
    },
  });
const lastFrame = frameText(answer);
const quietLog = { error() {} };
const decodeRounds = [];
for (let round = 0; round < ROUNDS; round++) {
  const cpu = process.cpuUsage();
  for (let i = 0; i < 200; i++) decodeInboundMessage(lastFrame, quietLog);
  const used = process.cpuUsage(cpu);
  decodeRounds.push(((used.user + used.system) * 1000) / 200);
}
decodeRounds.sort((a, b) => a - b);
const frames = prefixes.map(frameText);
const wholeAnswerDecode = [];
for (let round = 0; round < 3; round++) {
  const cpu = process.cpuUsage();
  for (const frame of frames) decodeInboundMessage(frame, quietLog);
  const used = process.cpuUsage(cpu);
  wholeAnswerDecode.push((used.user + used.system) / 1000);
}
wholeAnswerDecode.sort((a, b) => a - b);

// CPU time of this process, which a loaded machine inflates far less than wall-clock time.
const median = (list) => list[Math.floor(list.length / 2)];
const us = (ns) => `${(ns / 1000).toFixed(1)} µs`;
console.log(`| Measure (median of ${ROUNDS} rounds) | CPU time | Wall clock |`);
console.log('|---|---|---|');
console.log(
  `| Controller work per chunk (${CHUNKS} chunks, answer up to ${ANSWER_CHARS / 1000} kB) | ${us(median(perChunkCpu))} | ${us(median(perChunk))} (${us(perChunk[0])}–${us(perChunk.at(-1))}) |`,
);
console.log(
  `| Decoding one chunk frame of the whole answer (${(lastFrame.length / 1000).toFixed(0)} kB) | ${us(median(decodeRounds))} | |`,
);
console.log(
  `| Decoding all ${CHUNKS} frames of the answer | ${median(wholeAnswerDecode).toFixed(1)} ms | |`,
);
controller.dispose();
