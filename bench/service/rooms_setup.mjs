// Prepares the rooms benchmark against a running stand-in (started with --seed demo and
// --allow-origin http://bench.invalid): the demo workspace's owner invites 100 people, each signs
// in and accepts, and the owner makes a channel with all of them. Prints one JSON line:
// {"token", "room", "ids"} for the wrk scripts.
import { createHash, randomBytes } from 'node:crypto';

const [origin] = process.argv.slice(2);
const REDIRECT = 'http://bench.invalid/';
const PEOPLE = 100;

const b64 = (bytes) => bytes.toString('base64url');

// The authorization-code flow with PKCE, as the client's sign-in SDK runs it.
async function signIn(email) {
  const verifier = b64(randomBytes(32));
  const authorize = new URL('/authorize', origin);
  for (const [k, v] of Object.entries({
    client_id: 'nimbrel-desktop',
    redirect_uri: REDIRECT,
    response_type: 'code',
    code_challenge: b64(createHash('sha256').update(verifier).digest()),
    code_challenge_method: 'S256',
    audience: 'https://api.nimbrel.local',
    scope: 'openid profile email',
    state: 'bench',
  })) {
    authorize.searchParams.set(k, v);
  }
  const page = await (await fetch(authorize)).text();
  const requestId = /name="request_id" value="([^"]+)"/.exec(page)?.[1];
  const form = await fetch(`${origin}/authorize`, {
    method: 'POST',
    redirect: 'manual',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams({ request_id: requestId, email }).toString(),
  });
  const code = new URL(form.headers.get('location'), REDIRECT).searchParams.get('code');
  const answer = await fetch(`${origin}/oauth/token`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({
      grant_type: 'authorization_code',
      client_id: 'nimbrel-desktop',
      code,
      code_verifier: verifier,
      redirect_uri: REDIRECT,
    }),
  });
  const { access_token: token } = await answer.json();
  const api = async (method, path, body) => {
    const res = await fetch(origin + path, {
      method,
      headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = await res.json();
    if (!res.ok) throw new Error(`${method} ${path}: HTTP ${res.status} ${JSON.stringify(json)}`);
    return json;
  };
  const { user } = await api('PUT', '/api/v1/users', {});
  return { token, id: user.id, api };
}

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
