// One person's notification streams under load: STREAMS open event streams of one person, then
// ROUNDS events published to that person through the test switch; for each event, the time from
// the publish request until each stream has it. Then one stream that stops reading while a burst
// comes: the service must cut it off rather than queue without bound, which shows as its memory.
//
//   node bench/service/notification_fanout.mjs <origin> <service pid> [streams] [rounds]
//
// The stand-in runs with --test-mode --seed demo --allow-origin http://bench.invalid.
import http from 'node:http';
import { readFileSync } from 'node:fs';
import { performance } from 'node:perf_hooks';
import { signIn } from './sign_in.mjs';

const [origin, pid, streamsArg, roundsArg] = process.argv.slice(2);
const STREAMS = Number(streamsArg ?? 1000);
const ROUNDS = Number(roundsArg ?? 50);
const EMAIL = 'avery@example.test';
// A round that has not reached every stream by then counts as lost.
const ROUND_TIMEOUT_MS = 10_000;
// The burst aimed at the stream that stops reading: more than its queue may hold.
const BURST = 5000;
const BURST_PAYLOAD = 'x'.repeat(1024);

const agent = new http.Agent({ keepAlive: false, maxSockets: Infinity });
const person = await signIn(origin, EMAIL);

async function ticket() {
  const answer = await person.api('POST', '/api/notifications/sse/ticket');
  return answer.ticket;
}

/** Opens a stream; `onFrame(text, at)` gets each event's data line as it arrives. */
async function openStream(onFrame) {
  const url = new URL(`/api/notifications/stream?ticket=${encodeURIComponent(await ticket())}`, origin);
  return new Promise((resolve, reject) => {
    const req = http.get(url, { agent }, (res) => {
      if (res.statusCode !== 200) return reject(new Error(`stream answered ${res.statusCode}`));
      let pending = '';
      res.setEncoding('utf8');
      res.on('data', (chunk) => {
        const at = performance.now();
        pending += chunk;
        let end;
        while ((end = pending.indexOf('\n\n')) !== -1) {
          const frame = pending.slice(0, end);
          pending = pending.slice(end + 2);
          const data = frame.split('\n').find((line) => line.startsWith('data:'));
          if (data) onFrame(data.slice(5).trim(), at);
        }
      });
      resolve({ req, res });
    });
    req.on('error', reject);
  });
}

const rssKb = () => {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  return Number(/VmRSS:\s+(\d+)/.exec(status)?.[1] ?? NaN);
};

const publish = (data, count = 1) =>
  fetch(`${origin}/__test/notifications/publish`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email: EMAIL, event: 'bench', raw: true, data, count }),
  }).then((r) => r.json());

// Each round's arrival time per stream.
let waiting = null;
const streams = [];
for (let i = 0; i < STREAMS; i++) {
  streams.push(
    await openStream((text, at) => {
      if (waiting && text === waiting.marker) {
        waiting.times.push(at - waiting.start);
        if (waiting.times.length === STREAMS) waiting.done();
      }
    }),
  );
}

const perStream = [];
const lastStream = [];
let lost = 0;
for (let round = 0; round < ROUNDS; round++) {
  const marker = `round-${round}`;
  await new Promise((resolve) => {
    const timer = setTimeout(() => {
      lost++;
      resolve();
    }, ROUND_TIMEOUT_MS);
    waiting = {
      marker,
      times: [],
      start: performance.now(),
      done: () => {
        clearTimeout(timer);
        resolve();
      },
    };
    void publish(marker);
  });
  perStream.push(...waiting.times);
  if (waiting.times.length === STREAMS) lastStream.push(Math.max(...waiting.times));
  waiting = null;
}

const pct = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
};
const ms = (v) => (v === undefined ? '—' : `${v.toFixed(1)} ms`);

for (const { req } of streams) req.destroy();
await new Promise((resolve) => setTimeout(resolve, 500));

// The stream that stops reading: its socket is paused, the burst is published, and the service's
// memory is read before and after; then it reads again to see where it was cut off.
let received = 0;
const stalled = await openStream(() => {
  received++;
});
stalled.res.pause();
const before = rssKb();
await publish(BURST_PAYLOAD, BURST);
await new Promise((resolve) => setTimeout(resolve, 1000));
const after = rssKb();
let ended = false;
stalled.res.on('end', () => (ended = true));
stalled.res.on('close', () => (ended = true));
stalled.res.resume();
await new Promise((resolve) => setTimeout(resolve, 3000));
stalled.req.destroy();

console.log(
  `| ${STREAMS} streams, ${ROUNDS} events | ${ms(pct(perStream, 50))} | ${ms(pct(perStream, 99))} |` +
    ` ${ms(pct(lastStream, 50))} | ${ms(pct(lastStream, 99))} | ${lost} |`,
);
console.log(
  `| stalled stream, burst of ${BURST} × 1 kB | service RSS ${before} → ${after} kB ` +
    `(+${after - before} kB) | read after resuming: ${received} events, ` +
    `${ended ? 'cut off by the service' : 'still open'} |`,
);
process.exit(0);
