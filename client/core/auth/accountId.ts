import { issuerAddress } from './authConfig';

export interface ProviderUser {
  sub?: string;
  name?: string;
  email?: string;
  picture?: string;
  [claim: string]: unknown;
}

const SEPARATOR = '|';

/** "issuer address|subject"; undefined when the profile has no subject or the domain is unset. */
export function getAccountIdFromUser(
  user: ProviderUser | null | undefined,
  domain: string,
): string | undefined {
  const sub = typeof user?.sub === 'string' ? user.sub : '';
  const issuer = issuerAddress(domain);
  if (!sub || !issuer) return undefined;
  return `${issuer}${SEPARATOR}${sub}`;
}

/**
 * The subject part of an account id. Issuer addresses never contain "|", so the first one
 * separates them even when a subject does ("email|abc").
 */
export function subjectOfAccountId(accountId: string): string | undefined {
  const at = accountId.indexOf(SEPARATOR);
  return at < 0 ? undefined : accountId.slice(at + 1);
}
