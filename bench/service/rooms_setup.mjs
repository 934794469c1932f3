// Prepares the rooms benchmark against a running stand-in (started with --seed demo and
// --allow-origin http://bench.invalid): the demo workspace's owner invites 100 people, each signs
// in and accepts, and the owner makes a channel with all of them. Prints one JSON line:
// {"token", "room", "ids"} for the wrk scripts.
import { signIn as signInAt } from './sign_in.mjs';

const [origin] = process.argv.slice(2);
const PEOPLE = 100;
const signIn = (email) => signInAt(origin, email);

const owner = await signIn('avery@example.test');
const { active_workspace_id: workspace } = await owner.api('GET', '/api/v1/users/me/workspaces');
const emails = Array.from({ length: PEOPLE }, (_, i) => `bench${i}@people.test`);
const { invitations } = await owner.api(
  'POST',
  `/api/v1/users/workspaces/${workspace}/invitations/batch`,
  { emails, role: 'MEMBER' },
);
const ids = [];
for (const invitation of invitations) {
  const person = await signIn(invitation.email);
  await person.api(
    'POST',
    `/api/v1/users/invitations/${encodeURIComponent(invitation.token)}/accept`,
  );
  ids.push(person.id);
}
const { channel_id: room } = await owner.api('POST', '/api/v1/channels', {
  name: 'bench-room',
  message: '',
  is_thread: false,
});
const added = await owner.api('POST', `/api/v1/channels/${room}/members/batch`, {
  members: ids.map((id, i) => ({ id, email: emails[i], role: 'MEMBER' })),
});
if (added.added_count !== PEOPLE) throw new Error(`added ${added.added_count} of ${PEOPLE}`);
console.log(JSON.stringify({ token: owner.token, room, ids }));
