// Signs a person in to a running stand-in (started with --allow-origin http://bench.invalid) the
// way the client's sign-in SDK does: the authorization-code flow with PKCE. Resolves to
// {token, id, api}, where api(method, path, body) is one JSON request with the person's token.
import { createHash, randomBytes } from 'node:crypto';

const REDIRECT = 'http://bench.invalid/';
const b64 = (bytes) => bytes.toString('base64url');

export async function signIn(origin, email) {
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

/** A test switch of the stand-in (loopback, --test-mode). */
export async function testSwitch(origin, path, body = {}) {
  const res = await fetch(origin + path, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
  const json = await res.json();
  if (!res.ok) throw new Error(`${path}: HTTP ${res.status} ${JSON.stringify(json)}`);
  return json;
}
