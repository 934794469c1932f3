import { createHash, randomBytes } from 'node:crypto';

const CLIENT_ID = 'nimbrel-desktop';
const AUDIENCE = 'https://api.nimbrel.local';

export interface ApiUser {
  email: string;
  token: string;
  userId: string;
  workspaceId: string;
}

const base64url = (bytes: Buffer) => bytes.toString('base64url');

/**
 * Signs a person in against the stand-in's identity provider without a browser (authorization
 * code with PKCE, the same requests the SDK makes), creates the account and its first workspace.
 * `redirectOrigin` must be one of the stand-in's allowed origins.
 */
export async function signInOverApi(
  serviceOrigin: string,
  redirectOrigin: string,
  email: string,
): Promise<ApiUser> {
  const verifier = base64url(randomBytes(32));
  const challenge = base64url(createHash('sha256').update(verifier).digest());
  const redirectUri = `${redirectOrigin}/`;
  const authorize = new URL('/authorize', serviceOrigin);
  for (const [k, v] of Object.entries({
    client_id: CLIENT_ID,
    redirect_uri: redirectUri,
    response_type: 'code',
    code_challenge: challenge,
    code_challenge_method: 'S256',
    audience: AUDIENCE,
    scope: 'openid profile email',
    state: 'e2e',
  })) {
    authorize.searchParams.set(k, v);
  }
  const page = await (await fetch(authorize)).text();
  const requestId = /name="request_id" value="([^"]+)"/.exec(page)?.[1];
  if (!requestId) throw new Error(`no sign-in form in the answer:\n${page.slice(0, 500)}`);
  const form = await fetch(authorize.origin + '/authorize', {
    method: 'POST',
    redirect: 'manual',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams({ request_id: requestId, email }).toString(),
  });
  const location = form.headers.get('location') ?? '';
  const code = new URL(location, redirectUri).searchParams.get('code');
  if (!code) throw new Error(`no code in the redirect (HTTP ${form.status} ${location})`);
  const tokenAnswer = await fetch(`${serviceOrigin}/oauth/token`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({
      grant_type: 'authorization_code',
      client_id: CLIENT_ID,
      code,
      code_verifier: verifier,
      redirect_uri: redirectUri,
    }),
  });
  const { access_token: token } = (await tokenAnswer.json()) as { access_token?: string };
  if (!token) throw new Error(`no access token (HTTP ${tokenAnswer.status})`);

  const call = async (method: string, path: string) => {
    const res = await fetch(serviceOrigin + path, {
      method,
      headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
      body: method === 'GET' ? undefined : '{}',
    });
    const json = (await res.json()) as Record<string, unknown>;
    if (!res.ok) throw new Error(`${method} ${path}: HTTP ${res.status} ${JSON.stringify(json)}`);
    return json;
  };
  const { user } = (await call('PUT', '/api/v1/users')) as { user: { id: string } };
  const onboarding = await call('POST', '/api/v1/users/onboarding');
  return { email, token, userId: user.id, workspaceId: String(onboarding.workspace_id) };
}
