// Prepares the sidebar benchmark against a running stand-in (started with --seed large and
// --allow-origin http://bench.invalid): signs in the large data set's person. Prints one JSON
// line: {"token", "workspace"} for the wrk scripts.
import { signIn } from './sign_in.mjs';

const [origin] = process.argv.slice(2);
const me = await signIn(origin, 'bulk@example.test');
const { active_workspace_id: workspace } = await me.api('GET', '/api/v1/users/me/workspaces');
console.log(JSON.stringify({ token: me.token, workspace }));
