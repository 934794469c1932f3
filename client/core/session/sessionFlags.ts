import { accountDisplay, type AccountRecord } from '../auth/accounts';
import { getSessionText, removeSessionItem, setSessionItem } from '../stores/directAccess';
import { removeText } from '../stores/storageBackends';
import {
  ACCOUNT_SWITCH_TOAST_KEY,
  ACTIVE_WORKSPACE_ID_KEY,
  ADD_ACCOUNT_IN_PROGRESS_KEY,
} from '../stores/storeKeys';

// The window's sign-in markers and the greeting shown after an account change, shared by the
// parts of the session that start, finish and undo a sign-in.

export interface GreetingRecord {
  name: string;
  email: string;
  picture: string | undefined;
}

/** Whether a sign-in started by "Add profile" is under way in this window. */
export function isAddInProgress(): boolean {
  return getSessionText(ADD_ACCOUNT_IN_PROGRESS_KEY) === 'true';
}

export function clearAddFlag(): void {
  removeSessionItem(ADD_ACCOUNT_IN_PROGRESS_KEY);
}

export function storeGreeting(record: Pick<AccountRecord, 'user' | 'internalUser'>): void {
  const { name, email, picture } = accountDisplay(record);
  setSessionItem(ACCOUNT_SWITCH_TOAST_KEY, { name, email, picture } satisfies GreetingRecord);
}

export function dropGreeting(): void {
  removeSessionItem(ACCOUNT_SWITCH_TOAST_KEY);
}

/** Reads and removes the greeting stored for after an account change. */
export function takeAccountSwitchGreeting(): GreetingRecord | undefined {
  const text = getSessionText(ACCOUNT_SWITCH_TOAST_KEY);
  if (text === null) return undefined;
  removeSessionItem(ACCOUNT_SWITCH_TOAST_KEY);
  try {
    const value = JSON.parse(text) as Partial<GreetingRecord> | null;
    if (!value || typeof value.name !== 'string') return undefined;
    return { name: value.name, email: value.email ?? '', picture: value.picture };
  } catch {
    return undefined;
  }
}

/** Forgets the workspace last chosen by the account's service user. */
export function removeWorkspaceIdOf(record: AccountRecord | undefined): void {
  const userId = record?.internalUser?.id;
  if (userId) removeText('local', `${userId}:${ACTIVE_WORKSPACE_ID_KEY}`);
}
