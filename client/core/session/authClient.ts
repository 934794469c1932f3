import type { Auth0Client } from '@auth0/auth0-spa-js';
import { AUTH0_SCOPES, authRedirectUri } from '../auth/authConfig';
import { EncryptedCache } from '../auth/EncryptedCache';
import type { EnvConfig } from '../env/envConfig';
import type { AuthClientLike } from './sessionEnvironment';

/**
 * The identity provider's client for this window: authorization code with PKCE, refresh tokens,
 * and its token cache in our sealed storage. Without a refresh token the user must sign in again;
 * the provider's hidden-frame renewal is never used. The library is loaded on first use, so a
 * signed-out window does not wait for it.
 */
export function createAuthClient(env: EnvConfig): AuthClientLike {
  let client: Promise<Auth0Client> | undefined;
  const get = () =>
    (client ??= import('@auth0/auth0-spa-js').then(
      ({ Auth0Client }) =>
        new Auth0Client({
          domain: env.auth0Domain,
          clientId: env.auth0ClientId,
          authorizationParams: {
            redirect_uri: authRedirectUri(),
            audience: env.auth0Audience,
            scope: AUTH0_SCOPES,
          },
          cache: new EncryptedCache(),
          useRefreshTokens: true,
          useRefreshTokensFallback: false,
        }),
    ));
  return {
    getUser: async () => (await get()).getUser(),
    getTokenSilently: async (options) => (await get()).getTokenSilently(options ?? {}),
    loginWithRedirect: async (options) => (await get()).loginWithRedirect(options),
    handleRedirectCallback: async (url) => (await get()).handleRedirectCallback(url),
    logout: async (options) => (await get()).logout(options),
  };
}
