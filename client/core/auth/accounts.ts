import { resolveApiUrl } from '../api/apiPaths';
import { i18n } from '../i18n/i18nInstance';
import { createStore } from '../stores/createStore';
import {
  getSessionItem,
  getSharedItem,
  removeSessionItem,
  removeSharedItem,
  setSessionItem,
  setSharedItem,
} from '../stores/directAccess';
import { isPlainObject } from '../stores/deepMerge';
import type { StoredServiceUser } from '../stores/namedStores';
import {
  ACTIVE_ACCOUNT_ID_KEY,
  MULTI_ACCOUNTS_KEY,
  SESSION_ACTIVE_ACCOUNT_ID_KEY,
} from '../stores/storeKeys';
import type { ProviderUser } from './accountId';

/** One signed-in profile. */
export interface AccountRecord {
  id: string;
  user: ProviderUser;
  internalUser?: StoredServiceUser;
  lastUsed: number;
  availability?: string;
}

const NO_ACCOUNTS: readonly AccountRecord[] = Object.freeze([]);

function isAccountRecord(value: unknown): value is AccountRecord {
  return isPlainObject(value) && typeof value.id === 'string' && value.id !== '';
}

/** The stored account list, shared by all windows; damaged entries are skipped, not fatal. */
export const AccountsStore = createStore<readonly AccountRecord[]>(MULTI_ACCOUNTS_KEY, {
  decode: (stored) => (Array.isArray(stored) ? stored.filter(isAccountRecord) : NO_ACCOUNTS),
});

export function getAccounts(): readonly AccountRecord[] {
  return AccountsStore.get();
}

export function setAccounts(accounts: readonly AccountRecord[]): void {
  setSharedItem(MULTI_ACCOUNTS_KEY, accounts);
}

export function findAccount(id: string | undefined): AccountRecord | undefined {
  return id === undefined ? undefined : getAccounts().find((account) => account.id === id);
}

/** Inserts the record, or replaces the one with the same id. */
export function upsertAccount(record: AccountRecord): void {
  const others = getAccounts().filter((account) => account.id !== record.id);
  setAccounts([...others, record]);
}

export function updateAccount(id: string, patch: Partial<Omit<AccountRecord, 'id'>>): void {
  setAccounts(
    getAccounts().map((account) => (account.id === id ? { ...account, ...patch } : account)),
  );
}

export function deleteAccount(id: string): void {
  setAccounts(getAccounts().filter((account) => account.id !== id));
}

/** The account used most recently, leaving out `exceptId`. */
export function mostRecentlyUsed(
  accounts: readonly AccountRecord[],
  exceptId?: string,
): AccountRecord | undefined {
  let best: AccountRecord | undefined;
  for (const account of accounts) {
    if (account.id === exceptId) continue;
    if (!best || (account.lastUsed ?? 0) > (best.lastUsed ?? 0)) best = account;
  }
  return best;
}

function asId(value: unknown): string | undefined {
  return typeof value === 'string' && value !== '' ? value : undefined;
}

/** This window's active account: its own entry first, so two windows can show two accounts. */
export function getActiveAccountId(): string | undefined {
  return (
    asId(getSessionItem(SESSION_ACTIVE_ACCOUNT_ID_KEY)) ??
    asId(getSharedItem(ACTIVE_ACCOUNT_ID_KEY))
  );
}

export function getWindowActiveAccountId(): string | undefined {
  return asId(getSessionItem(SESSION_ACTIVE_ACCOUNT_ID_KEY));
}

/** Records `id` as active in this window and for new windows; fails when storage refused it. */
export function setActiveAccountId(id: string): void {
  setSessionItem(SESSION_ACTIVE_ACCOUNT_ID_KEY, id);
  setSharedItem(ACTIVE_ACCOUNT_ID_KEY, id);
  if (getSharedItem(ACTIVE_ACCOUNT_ID_KEY) !== id) {
    throw new Error('Failed to set active account ID in storage');
  }
}

/** Removes both active-id entries, or only those naming `id` when one is given. */
export function clearActiveAccountId(id?: string): void {
  if (id === undefined || asId(getSessionItem(SESSION_ACTIVE_ACCOUNT_ID_KEY)) === id) {
    removeSessionItem(SESSION_ACTIVE_ACCOUNT_ID_KEY);
  }
  if (id === undefined || asId(getSharedItem(ACTIVE_ACCOUNT_ID_KEY)) === id) {
    removeSharedItem(ACTIVE_ACCOUNT_ID_KEY);
  }
}

export interface AccountDisplay {
  name: string;
  email: string;
  picture: string | undefined;
}

function text(value: unknown): string | undefined {
  return typeof value === 'string' && value !== '' ? value : undefined;
}

export function accountDisplay(
  account: Pick<AccountRecord, 'user' | 'internalUser'>,
): AccountDisplay {
  const service = account.internalUser;
  const profile = account.user ?? {};
  return {
    name:
      text(service?.name) ??
      text(profile.name) ??
      text(profile.email) ??
      i18n.t('profile:unknownUser', 'Unknown'),
    email: text(service?.email) ?? text(profile.email) ?? '',
    picture: resolveApiUrl(text(service?.picture)) ?? text(profile.picture),
  };
}
