import { keysToCamelCase } from '../core/api';
import type { AccountRecord } from '../core/auth/accounts';
import { configFor } from './notificationConfigs';
import type { NotificationRecord } from './notificationTypes';

/** A pending route saved before an account switch is used only this soon after. */
export const PENDING_ROUTE_MAX_AGE_MS = 30_000;

export interface PendingRoute {
  route: string;
  savedAt: number;
  /** The account the route is for; absent in routes saved by older versions. */
  accountId?: string;
}

/** A notification that came from outside (a push payload) as the "/n?data=" text carries it. */
export interface OutsideNotificationPayload {
  id?: string;
  user_id?: string;
  message_id?: string;
  thread_root_id?: string;
  entity_id?: string;
  entityId?: string;
  entity_type?: string;
  entityType?: string;
  type?: string;
}

/** The "/n?data=" address for a clicked outside notification; "/n" when it cannot be built. */
export function outsideNotificationRoute(payload: OutsideNotificationPayload): string {
  try {
    const data = JSON.stringify({
      id: payload.id,
      user_id: payload.user_id,
      entityId: payload.entityId ?? payload.entity_id,
      entityType: payload.entityType ?? payload.entity_type,
      type: payload.type,
      meta: JSON.stringify({ messageId: payload.message_id, threadRootId: payload.thread_root_id }),
    });
    return `/n?data=${encodeURIComponent(data)}`;
  } catch {
    return '/n';
  }
}

/** The notification in a data parameter (already percent-decoded), or null when unreadable. */
export function decodeNotificationData(text: string): NotificationRecord | null {
  try {
    const raw = JSON.parse(text) as Record<string, unknown>;
    if (typeof raw !== 'object' || raw === null) return null;
    const meta: unknown = typeof raw.meta === 'string' ? JSON.parse(raw.meta) : (raw.meta ?? {});
    const record = keysToCamelCase({ ...raw, meta }) as NotificationRecord;
    if (typeof record.id !== 'string' || typeof record.type !== 'string') return null;
    return record;
  } catch {
    return null;
  }
}

export interface RedirectEnvironment {
  accounts(): readonly AccountRecord[];
  activeAccountId(): string | undefined;
  switchAccount(accountId: string): Promise<void>;
  navigate(route: string, options?: { replace?: boolean }): void;
  clearDataParam(): void;
  savePending(pending: PendingRoute | null): void;
  now(): number;
  log: Pick<Console, 'error'>;
}

/**
 * Opens a notification that arrived from outside. Its user id is the service user's id, so it is
 * matched against each account's service user (not the account id). A notification of another
 * signed-in account switches to it first and leaves the route pending for the next start.
 */
export async function openOutsideNotification(
  text: string,
  env: RedirectEnvironment,
  lastHandledUser: { current: string | undefined },
): Promise<void> {
  const notification = decodeNotificationData(text);
  if (!notification) {
    env.clearDataParam();
    return;
  }
  const route = configFor(notification)?.route(notification) ?? '/';
  const owner = notification.userId
    ? env.accounts().find((account) => account.internalUser?.id === notification.userId)
    : undefined;
  if (
    owner &&
    owner.id !== env.activeAccountId() &&
    lastHandledUser.current !== notification.userId
  ) {
    lastHandledUser.current = notification.userId;
    env.savePending({ route, savedAt: env.now(), accountId: owner.id });
    env.clearDataParam();
    try {
      await env.switchAccount(owner.id);
    } catch (error) {
      env.log.error('[useNotificationRedirect] Account switch failed:', error);
      env.savePending(null);
    }
    return;
  }
  env.clearDataParam();
  env.navigate(route);
}

/**
 * What to do with a stored pending route now: `keep` it while it is fresh and waits for another
 * account (the window that saved it is still on its way to that account, and may look before it
 * reloads), otherwise take it out, giving its `route` when fresh enough to follow.
 */
export function takePendingRoute(
  stored: PendingRoute | null | undefined,
  now: number,
  activeAccountId: string | undefined,
): { keep: boolean; route: string | null } {
  if (!stored || typeof stored.route !== 'string') return { keep: false, route: null };
  const fresh = now - stored.savedAt <= PENDING_ROUTE_MAX_AGE_MS;
  if (!fresh) return { keep: false, route: null };
  if (stored.accountId && stored.accountId !== activeAccountId) return { keep: true, route: null };
  return { keep: false, route: stored.route };
}
