// Prepares the history benchmark against a running stand-in (started with --test-mode,
// --seed demo and --allow-origin http://bench.invalid): the demo workspace's owner makes a channel
// and the seed switch stores 100,000 messages in it, in two halves so the id between them can
// anchor a page deep in the history. Prints one JSON line: {"token", "room", "anchor"}.
import { signIn, testSwitch } from './sign_in.mjs';

const [origin, total = '100000'] = process.argv.slice(2);
const half = Math.floor(Number(total) / 2);

const owner = await signIn(origin, 'avery@example.test');
const { channel_id: room } = await owner.api('POST', '/api/v1/channels', {
  name: 'bench-history',
  message: '',
  is_thread: false,
});
const first = await testSwitch(origin, '/__test/messages/seed', { room_id: room, count: half });
await testSwitch(origin, '/__test/messages/seed', { room_id: room, count: Number(total) - half });
console.log(JSON.stringify({ token: owner.token, room, anchor: first.last_id }));
