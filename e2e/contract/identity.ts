import { createHash, randomBytes } from 'node:crypto';
import { APP_ORIGIN } from '../support/paths';

// The stand-in's defaults (its settings.json is written from them on first start).
const CLIENT_ID = 'nimbrel-desktop';
const AUDIENCE = 'https://api.nimbrel.local';
const REDIRECT_URI = `${APP_ORIGIN}/`;

export interface Tokens {
  accessToken: string;
  refreshToken: string;
  /** The subject claim of the access token. */
  sub: string;
}

function base64url(bytes: Buffer): string {
  return bytes.toString('base64url');
}

function claimsOf(jwt: string): Record<string, unknown> {
  const payload = jwt.split('.')[1] ?? '';
  return JSON.parse(Buffer.from(payload, 'base64url').toString('utf8')) as Record<string, unknown>;
}

async function tokenRequest(origin: string, params: Record<string, string>): Promise<Tokens> {
  const res = await fetch(`${origin}/oauth/token`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams({ client_id: CLIENT_ID, ...params }),
  });
  const body = (await res.json()) as Record<string, string>;
  if (!res.ok || !body.access_token || !body.refresh_token) {
    throw new Error(`token request failed: HTTP ${res.status} ${JSON.stringify(body)}`);
  }
  return {
    accessToken: body.access_token,
    refreshToken: body.refresh_token,
    sub: String(claimsOf(body.access_token).sub),
  };
}

/**
 * Signs in to the stand-in's identity provider the way the SDK does (authorization code with
 * PKCE, e-mail form), without a browser.
 */
export async function signInWithEmail(origin: string, email: string): Promise<Tokens> {
  const verifier = base64url(randomBytes(32));
  const challenge = base64url(createHash('sha256').update(verifier).digest());
  const query = new URLSearchParams({
    client_id: CLIENT_ID,
    redirect_uri: REDIRECT_URI,
    response_type: 'code',
    code_challenge: challenge,
    code_challenge_method: 'S256',
    scope: 'openid profile email offline_access',
    audience: AUDIENCE,
    state: 'contract',
    login_hint: email,
  });
  const page = await (await fetch(`${origin}/authorize?${query}`)).text();
  const requestId = /name="request_id" value="([^"]+)"/.exec(page)?.[1];
  if (!requestId) throw new Error(`no sign-in form in the provider page:\n${page}`);
  const submitted = await fetch(`${origin}/authorize`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams({ request_id: requestId, email }),
    redirect: 'manual',
  });
  const location = submitted.headers.get('location') ?? '';
  const code = new URL(location).searchParams.get('code');
  if (!code) throw new Error(`no code in the provider's answer (${submitted.status} ${location})`);
  return tokenRequest(origin, {
    grant_type: 'authorization_code',
    code,
    code_verifier: verifier,
    redirect_uri: REDIRECT_URI,
  });
}

/** A fresh pair for a refresh token (the old refresh token is spent). */
export function refreshTokens(origin: string, refreshToken: string): Promise<Tokens> {
  return tokenRequest(origin, { grant_type: 'refresh_token', refresh_token: refreshToken });
}
