// What one notification-stream event costs the window, and what a burst costs the service.
//   node bench/client/stream-effects.mjs
// The event effects are bundled from the client sources with Vite and run against the real query
// cache holding the room lists of a busy sidebar (bench/client/room-caches.mjs), with an observer
// on the unread summary as the navigation bar has. Its fetch is a timer standing for the network.
import { QueryClient, QueryObserver } from '@tanstack/react-query';
import { bundleClientModules } from './bundle.mjs';
import { fillRoomCaches, WS } from './room-caches.mjs';

const EVENTS = 2000;
const ROUNDS = 5;
const BURST = 100;
/** A round trip of the unread-summary request on a good connection. */
const SUMMARY_FETCH_MS = 40;

const {
  effects: { createStreamEffects },
  keys: { notificationsKeys },
} = await bundleClientModules(
  {
    effects: 'client/notifications/streamEffects.ts',
    keys: 'client/notifications/notificationsKeys.ts',
  },
  { external: ['@tanstack/react-query'] },
);

const { client, unsubscribers } = fillRoomCaches(QueryClient, QueryObserver);
let summaryFetches = 0;
const summary = new QueryObserver(client, {
  queryKey: notificationsKeys.unreadCount(),
  queryFn: async () => {
    summaryFetches++;
    await new Promise((resolve) => setTimeout(resolve, SUMMARY_FETCH_MS));
    return { unreadCountGlobal: summaryFetches, unreadByChannel: {} };
  },
});
unsubscribers.push(summary.subscribe(() => {}));
await summary.refetch();

const quiet = { error: () => {}, info: () => {} };
const effects = createStreamEffects({
  client,
  activeWorkspaceId: () => WS,
  userId: () => 'me',
  log: quiet,
});

const lastMessage = (roomId, i, sender) =>
  JSON.stringify({
    channel_id: roomId,
    last_message_preview: `Message ${i}`,
    last_message_sender_id: sender,
  });

/** Handling time of one event (the synchronous part; refetches it asks for run afterwards). */
async function timeEvents(pick, sender) {
  const samples = [];
  for (let round = 0; round < ROUNDS; round++) {
    for (let i = 0; i < EVENTS; i++) {
      const text = lastMessage(pick(i), i, sender);
      const start = process.hrtime.bigint();
      effects.handle('channel_last_message_updated', text);
      samples.push(Number(process.hrtime.bigint() - start) / 1000);
    }
    await new Promise((resolve) => setTimeout(resolve, SUMMARY_FETCH_MS * 3));
  }
  samples.sort((a, b) => a - b);
  const at = (q) => samples[Math.min(samples.length - 1, Math.floor(samples.length * q))];
  return { median: at(0.5), p95: at(0.95), p99: at(0.99) };
}

const cases = {
  'own message, room in the largest layout section': [(i) => `l-${650 + (i % 800)}`, 'user:me'],
  'someone else’s message, room deep in the DM list': [
    (i) => `d-${1000 + ((i * 13) % 1000)}`,
    'user:u2',
  ],
  'someone else’s message, room in no list': [(i) => `missing-${i}`, 'user:u2'],
};
await timeEvents(cases['someone else’s message, room in no list'][0], 'user:me'); // warm-up
console.log('| Event | median | p95 | p99 |');
console.log('|---|---|---|---|');
const us = (value) => `${value.toFixed(1)} µs`;
for (const [name, [pick, sender]] of Object.entries(cases)) {
  const { median, p95, p99 } = await timeEvents(pick, sender);
  console.log(`| ${name} | ${us(median)} | ${us(p95)} | ${us(p99)} |`);
}

// A burst: events as fast as the stream can deliver them, then quiet.
await new Promise((resolve) => setTimeout(resolve, SUMMARY_FETCH_MS * 3));
const before = summaryFetches;
const start = process.hrtime.bigint();
for (let i = 0; i < BURST; i++) {
  effects.handle('channel_last_message_updated', lastMessage(`d-${i}`, i, 'user:u2'));
}
const handled = Number(process.hrtime.bigint() - start) / 1e6;
await new Promise((resolve) => setTimeout(resolve, SUMMARY_FETCH_MS * 5));
console.log(
  `\nBurst of ${BURST} events: handled in ${handled.toFixed(1)} ms, ` +
    `${summaryFetches - before} fetches of the unread summary (each ${SUMMARY_FETCH_MS} ms).`,
);
for (const unsubscribe of unsubscribers) unsubscribe();
