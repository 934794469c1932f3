import { describe, expect, it, vi } from 'vitest';
import type { AccountRecord } from '../core/auth/accounts';
import {
  decodeNotificationData,
  openOutsideNotification,
  outsideNotificationRoute,
  takePendingRoute,
  type RedirectEnvironment,
} from './notificationRedirect';

const account = (id: string, serviceUserId: string): AccountRecord => ({
  id,
  user: { sub: id } as AccountRecord['user'],
  internalUser: { id: serviceUserId },
  lastUsed: 0,
});

function env(active = 'acc-a') {
  const e = {
    accounts: () => [account('acc-a', 'svc-a'), account('acc-b', 'svc-b')],
    activeAccountId: () => active,
    switchAccount: vi.fn(async () => {}),
    navigate: vi.fn(),
    clearDataParam: vi.fn(),
    savePending: vi.fn(),
    now: () => 1000,
    log: { error: vi.fn() },
  } satisfies RedirectEnvironment;
  return e;
}

const data = (userId: string) =>
  decodeURIComponent(
    outsideNotificationRoute({
      id: 'n1',
      user_id: userId,
      entity_id: 'r1',
      type: 'MENTION',
      message_id: 'm2',
      thread_root_id: 'm1',
    }).slice('/n?data='.length),
  );

describe('opening a notification from outside', () => {
  it('reads the payload, meta text included', () => {
    expect(decodeNotificationData(data('svc-a'))).toMatchObject({
      id: 'n1',
      userId: 'svc-a',
      entityId: 'r1',
      meta: { messageId: 'm2', threadRootId: 'm1' },
    });
    expect(decodeNotificationData('{nope')).toBeNull();
  });

  it("opens the active account's notification at once", async () => {
    const e = env();
    await openOutsideNotification(data('svc-a'), e, { current: undefined });
    expect(e.navigate).toHaveBeenCalledWith('/n/n1/r/r1?messageId=m2&threadRootId=m1&main=replies');
    expect(e.switchAccount).not.toHaveBeenCalled();
  });

  it('matches the service user id, not the account id, and switches with the route pending', async () => {
    const e = env();
    await openOutsideNotification(data('svc-b'), e, { current: undefined });
    expect(e.switchAccount).toHaveBeenCalledWith('acc-b');
    expect(e.savePending).toHaveBeenCalledWith({
      route: '/n/n1/r/r1?messageId=m2&threadRootId=m1&main=replies',
      savedAt: 1000,
      accountId: 'acc-b',
    });
    expect(e.navigate).not.toHaveBeenCalled();
    // An account id that happens to equal the payload's user id is not a match.
    const f = env();
    await openOutsideNotification(data('acc-b'), f, { current: undefined });
    expect(f.switchAccount).not.toHaveBeenCalled();
  });

  it('drops the pending route when the switch fails', async () => {
    const e = env();
    e.switchAccount.mockRejectedValueOnce(new Error('no'));
    await openOutsideNotification(data('svc-b'), e, { current: undefined });
    expect(e.savePending).toHaveBeenLastCalledWith(null);
    expect(e.log.error).toHaveBeenCalledWith(
      '[useNotificationRedirect] Account switch failed:',
      expect.any(Error),
    );
  });

  it.each<[string, number, string | undefined, string | undefined, boolean, string | null]>([
    ['fresh, for the active account', 0, 'acc-b', 'acc-b', false, '/x'],
    ['at the limit', 30_000, 'acc-b', 'acc-b', false, '/x'],
    ['too old', 30_001, 'acc-b', 'acc-b', false, null],
    // The saving window may look again before its switch reloads it: the route waits.
    ['fresh, for another account', 0, 'acc-b', 'acc-a', true, null],
    ['too old, for another account', 30_001, 'acc-b', 'acc-a', false, null],
    ['saved without an account', 0, undefined, 'acc-a', false, '/x'],
  ])('a pending route %s', (_name, age, accountId, active, keep, route) => {
    const stored = { route: '/x', savedAt: 1000, ...(accountId ? { accountId } : {}) };
    expect(takePendingRoute(stored, 1000 + age, active)).toEqual({ keep, route });
  });
});
