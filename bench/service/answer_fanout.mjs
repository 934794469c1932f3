// One agent answer fanned out to many subscribers of a room's chat stream: the stand-in streams
// its `/long` script (20 kB in 500 chunks, each chunk the whole answer so far) to N sockets, and
// the Node `ws` server of bench/service/ws_fanout_server.mjs gets the same 500 chunk events
// through its publish endpoint for N sockets. Measures each server's CPU time (user + system,
// /proc/<pid>/stat) per delivered frame, the two taking turns. Prints Markdown.
//
// Usage: node bench/service/answer_fanout.mjs SERVICE_ORIGIN SERVICE_PID NODE_ORIGIN NODE_PID
//        [SUBSCRIBERS=100] [REPEATS=3]
// The stand-in runs with --test-mode, --seed demo and --allow-origin http://bench.invalid.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import WebSocket from 'ws';
import { signIn, testSwitch } from './sign_in.mjs';

const [serviceOrigin, servicePid, nodeOrigin, nodePid, n = '100', r = '3'] = process.argv.slice(2);
const SUBSCRIBERS = Number(n);
const REPEATS = Number(r);
// Every wait is bounded: a lost frame fails the run instead of hanging it.
const ROUND_TIMEOUT_MS = Number(process.env.ROUND_TIMEOUT_MS ?? 120_000);
const CHUNK_INTERVAL_MS = 20;
const KEEP_ALIVE_MS = 30_000;
const TICKS = Number(execFileSync('getconf', ['CLK_TCK']).toString().trim());

const cpuMicros = (pid) => {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  // utime and stime, the 14th and 15th fields of the whole line.
  return ((Number(fields[11]) + Number(fields[12])) * 1e6) / TICKS;
};
const envelope = (type, payload) => JSON.stringify({ v: 1, type, payload });

function open(url, streamKey) {
  return new Promise((resolve, reject) => {
    const ws = new WebSocket(url);
    ws.once('error', reject);
    ws.once('open', () => ws.send(envelope('subscribe', { stream_key: streamKey })));
    const onAck = (data) => {
      if (data.toString().includes('"subscribed"')) {
        ws.off('message', onAck);
        resolve(ws);
      }
    };
    ws.on('message', onAck);
  });
}

// Counts what each socket receives until every one has seen `isLast`; resolves to the frames.
function collect(sockets, isLast, record) {
  return new Promise((resolve, reject) => {
    let frames = 0;
    let finished = 0;
    const timer = setTimeout(() => {
      const closed = sockets.filter((ws) => ws.readyState !== WebSocket.OPEN).length;
      const summary = `${finished} of ${sockets.length} done, ${frames} frames, ${closed} closed`;
      reject(new Error(`frames went missing: ${summary}`));
    }, ROUND_TIMEOUT_MS);
    const handlers = sockets.map((ws, i) => {
      let done = false;
      const handler = (data) => {
        const text = data.toString();
        if (text.includes('"type":"pong"')) return;
        frames += 1;
        if (i === 0 && record) record(text);
        if (!done && isLast(text)) {
          done = true;
          finished += 1;
          if (finished === sockets.length) {
            clearTimeout(timer);
            sockets.forEach((s, j) => s.off('message', handlers[j]));
            resolve(frames);
          }
        }
      };
      ws.on('message', handler);
      return handler;
    });
  });
}

async function serviceRound(ctx, round) {
  const before = cpuMicros(servicePid);
  const started = performance.now();
  const done = collect(
    ctx.sockets,
    (text) => text.includes('"status_update"') && text.includes('"idle"'),
    round === 0
      ? (text) => {
          if (text.includes('"ai_chunk_broadcast"')) ctx.chunks.push(JSON.parse(text).payload.data);
        }
      : null,
  );
  ctx.sockets[0].send(
    envelope('command', {
      name: 'send_message',
      stream_key: ctx.key,
      args: { message: '/long', original_message_id: `bench-${round}`, file_paths: [] },
    }),
  );
  const frames = await done;
  return { frames, cpu: cpuMicros(servicePid) - before, wall: performance.now() - started };
}

async function nodeRound(ctx) {
  const before = cpuMicros(nodePid);
  const started = performance.now();
  let seen = 0;
  const last = ctx.chunks.length;
  const perSocket = new Map();
  // Each socket is done after its last chunk; counted, as every frame is a chunk.
  const finished = new Promise((resolve) => {
    ctx.nodeSockets.forEach((ws) => {
      perSocket.set(ws, 0);
      const handler = () => {
        const count = perSocket.get(ws) + 1;
        perSocket.set(ws, count);
        if (count === last) {
          ws.off('message', handler);
          seen += 1;
          if (seen === ctx.nodeSockets.length) resolve();
        }
      };
      ws.on('message', handler);
    });
  });
  for (const data of ctx.chunks) {
    const res = await fetch(`${nodeOrigin}/__test/realtime/publish`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ stream_key: ctx.key, data }),
    });
    await res.arrayBuffer();
  }
  await Promise.race([
    finished,
    new Promise((_, reject) => setTimeout(() => reject(new Error('lost')), ROUND_TIMEOUT_MS)),
  ]);
  return {
    frames: last * ctx.nodeSockets.length,
    cpu: cpuMicros(nodePid) - before,
    wall: performance.now() - started,
  };
}

const owner = await signIn(serviceOrigin, 'avery@example.test');
const { active_workspace_id: workspace } = await owner.api('GET', '/api/v1/users/me/workspaces');
const { channel_id: room } = await owner.api('POST', '/api/v1/channels', {
  name: 'bench-answer',
  message: '',
  is_thread: true,
});
// A quick answer, but one that still streams: all 500 chunks at once would be 10 MB queued on
// every socket, beyond what the gateway keeps for a slow reader.
await testSwitch(serviceOrigin, '/__test/agent/pace', {
  step_delay_ms: 0,
  chunk_interval_ms: CHUNK_INTERVAL_MS,
});
const key = `channel:${room}::chat`;
const wsOrigin = (origin) => origin.replace(/^http/, 'ws');
const sockets = [];
for (let i = 0; i < SUBSCRIBERS; i++) {
  const { ticket } = await owner.api('GET', `/api/v1/workspaces/${workspace}/realtime/ticket`);
  sockets.push(await open(`${wsOrigin(serviceOrigin)}/ws/v1/gateway/?ticket=${ticket}`, key));
}
const nodeSockets = [];
for (let i = 0; i < SUBSCRIBERS; i++) {
  nodeSockets.push(await open(`${wsOrigin(nodeOrigin)}/ws/v1/gateway/`, key));
}
const ctx = { sockets, nodeSockets, key, chunks: [] };
// The gateway closes sockets that stay silent for two minutes; the runs take longer than that.
const keepAlive = setInterval(() => {
  for (const ws of sockets) ws.send(envelope('ping', {}));
}, KEEP_ALIVE_MS);

const service = [];
const node = [];
for (let round = 0; round < REPEATS; round++) {
  service.push(await serviceRound(ctx, round));
  node.push(await nodeRound(ctx));
}
clearInterval(keepAlive);
for (const ws of [...sockets, ...nodeSockets]) ws.terminate();

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const row = (name, runs) => {
  const perFrame = runs.map((x) => x.cpu / x.frames);
  return `| ${name} | ${runs[0].frames} | ${median(runs.map((x) => x.cpu / 1000)).toFixed(0)} | ${median(perFrame).toFixed(2)} | ${perFrame.map((x) => x.toFixed(2)).join(' / ')} | ${median(runs.map((x) => x.wall)).toFixed(0)} |`;
};
const wsVersion = JSON.parse(
  readFileSync(new URL('../../node_modules/ws/package.json', import.meta.url)),
).version;
console.log(
  `### One answer to ${SUBSCRIBERS} subscribers: ${ctx.chunks.length} chunks, ${REPEATS} runs each, taking turns (load ${readFileSync('/proc/loadavg', 'utf8').split(' ')[0]})`,
);
console.log('');
console.log(
  '| Server | frames delivered per run | server CPU per run (ms) | server CPU per delivered frame (µs) | each run (µs) | wall time (ms) |',
);
console.log('|---|---|---|---|---|---|');
console.log(row('nimbrel-service (Beast), `/long` answer', service));
console.log(row(`Node \`ws\` ${wsVersion}, the same chunks published`, node));
console.log('');
console.log("Frames: every frame the subscribers received (the stand-in also sends each answer's");
console.log("status, completion, stored answer and thread summary). The stand-in's CPU includes");
console.log("making each chunk from the script and storing the answer; Node's includes reading");
console.log(
  `each publish request. The stand-in sends a chunk every ${CHUNK_INTERVAL_MS} ms; Node gets the next`,
);
console.log('publish as soon as the last one was answered. Medians over the runs; CPU from');
console.log('/proc/<pid>/stat.');
console.log('');
