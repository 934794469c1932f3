import { ENV } from '../../core/env/env';
import type { MessageRecord } from './messageRecord';

/** The agent's user id: every record without an author is the agent's. */
export const AGENT_USER_ID = '00000000-0000-0000-0000-000000000001';

// Earlier deployments gave the agent these ids; records that carry them are the agent's too.
const AGENT_USER_IDS: ReadonlySet<string> = new Set([
  AGENT_USER_ID,
  '3eb9191e-e35a-5b19-ab9a-5e4526c482d0',
  'ca3b0c39-df09-5de3-929f-ac9b5b34d2a2',
]);

/** The agent's display name is the product's name. */
export const AGENT_DISPLAY_NAME = 'Nimbrel';

export function isAgentUserId(id: string | null | undefined): boolean {
  return id != null && AGENT_USER_IDS.has(id);
}

/** The agent's address lives in the maker's own mail domain, which is a deployment setting. */
export function agentEmail(): string {
  return `nimbrel@${ENV.internalEmailDomain}`;
}

export interface AuthorFields {
  userId: string;
  userName: string;
  userEmail: string;
}

export function agentAuthorFields(): AuthorFields {
  return { userId: AGENT_USER_ID, userName: AGENT_DISPLAY_NAME, userEmail: agentEmail() };
}

/** A record read from the service, with the agent as author where it names none. */
export function withAgentAuthorDefaults<T extends Partial<MessageRecord>>(
  record: T,
): T & AuthorFields {
  const agent = agentAuthorFields();
  return {
    ...record,
    userId: record.userId ?? agent.userId,
    userName: record.userName ?? agent.userName,
    userEmail: record.userEmail ?? agent.userEmail,
  };
}
