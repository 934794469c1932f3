// Prepares the sidebar benchmark against a running stand-in (started with --seed large and
// --allow-origin http://bench.invalid): signs in the large data set's person and walks the
// thread list 1,000 rooms down. Prints one JSON line: {"token", "workspace", "deep_cursor"} for
// the wrk scripts.
import { signIn } from './sign_in.mjs';

// How far down the thread list the deep page starts: half the large data set's rooms.
const DEEP_ROOMS = 1000;
const STEP = 100;

const [origin] = process.argv.slice(2);
const me = await signIn(origin, 'bulk@example.test');
const { active_workspace_id: workspace } = await me.api('GET', '/api/v1/users/me/workspaces');
let cursor = '';
for (let seen = 0; seen < DEEP_ROOMS; seen += STEP) {
  const page = await me.api(
    'GET',
    `/api/v1/channels/threads?filter=all&limit=${STEP}${cursor ? `&cursor=${cursor}` : ''}`,
  );
  cursor = page.next_cursor;
}
console.log(JSON.stringify({ token: me.token, workspace, deep_cursor: cursor }));
