// Cost of one last-message update of a room's row in every cached room list of a workspace (the
// channel layout, every thread filter's pages, every DM filter's pages), with 2,000 rooms in
// each big list. The updater is bundled from the client sources with Vite; the query cache is
// the real one, with a subscribed observer per list as a sidebar has. In-process, no network.
//   node bench/client/room-timestamps.mjs
import { QueryClient, QueryObserver } from '@tanstack/react-query';
import { bundleClientModules } from './bundle.mjs';
import { fillRoomCaches, PAGE, WS } from './room-caches.mjs';

const ROUNDS = 7;
const CALLS_PER_ROUND = 2000;

const {
  timestamps: { updateRoomTimestampInCache },
} = await bundleClientModules(
  { timestamps: 'client/rooms/roomTimestamps.ts' },
  // The cache must be the one this script creates entries in.
  { external: ['@tanstack/react-query'] },
);

const { client, lists, unsubscribers } = fillRoomCaches(QueryClient, QueryObserver);

async function timeCalls(pickRoom) {
  const perCall = [];
  const cpuPerCall = [];
  for (let round = 0; round < ROUNDS; round++) {
    const samples = [];
    const cpuBefore = process.cpuUsage();
    for (let i = 0; i < CALLS_PER_ROUND; i++) {
      const id = pickRoom(i);
      const start = process.hrtime.bigint();
      updateRoomTimestampInCache(
        client,
        WS,
        id,
        new Date(1_767_000_000_000 + i).toISOString(),
        `Message ${i}`,
        'user:u1',
      );
      samples.push(Number(process.hrtime.bigint() - start) / 1000);
    }
    const cpu = process.cpuUsage(cpuBefore);
    cpuPerCall.push((cpu.user + cpu.system) / CALLS_PER_ROUND);
    perCall.push(...samples);
    // Let the cache's batched observer notifications run between rounds.
    await new Promise((resolve) => setTimeout(resolve, 0));
  }
  perCall.sort((a, b) => a - b);
  cpuPerCall.sort((a, b) => a - b);
  const at = (q) => perCall[Math.min(perCall.length - 1, Math.floor(perCall.length * q))];
  return {
    median: at(0.5),
    p99: at(0.99),
    max: perCall[perCall.length - 1],
    cpu: cpuPerCall[Math.floor(cpuPerCall.length / 2)],
  };
}

// Which entries and pages changed identity for one update of a room on the DM list's page 17.
function identityCheck() {
  const before = new Map(lists.map(([key]) => [JSON.stringify(key), client.getQueryData(key)]));
  updateRoomTimestampInCache(
    client,
    WS,
    `d-${17 * PAGE + 3}`,
    '2026-06-01T00:00:00.000Z',
    'x',
    'user:u1',
  );
  const changed = [];
  for (const [key] of lists) {
    const old = before.get(JSON.stringify(key));
    const now = client.getQueryData(key);
    if (old === now) continue;
    const pages = now.pages ?? now.sections;
    const oldPages = old.pages ?? old.sections;
    const moved = pages.filter((page, i) => page !== oldPages[i]).length;
    changed.push(`${JSON.stringify(key)}: ${moved} of ${pages.length} pages new`);
  }
  return changed;
}

const pick = {
  'room in the largest layout section (800 rooms)': (i) => `l-${650 + (i % 800)}`,
  'room on a thread page (all / channels filters)': (i) => `t-${(i * 7) % 200}`,
  'room on a DM page, deep in the list': (i) => `d-${1000 + ((i * 13) % 1000)}`,
  'room in no list': (i) => `missing-${i}`,
};
await timeCalls(pick['room in no list']); // warm-up
console.log('| Updated room | median | p99 | max | CPU per call (mean, median round) |');
console.log('|---|---|---|---|---|');
const us = (value) => `${value.toFixed(1)} µs`;
for (const [name, fn] of Object.entries(pick)) {
  const { median, p99, max, cpu } = await timeCalls(fn);
  console.log(`| ${name} | ${us(median)} | ${us(p99)} | ${us(max)} | ${us(cpu)} |`);
}
console.log('\nEntries changed by one DM update:');
for (const line of identityCheck()) console.log(`- ${line}`);
for (const unsubscribe of unsubscribers) unsubscribe();
