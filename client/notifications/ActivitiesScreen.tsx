import { useEffect, useRef } from 'react';
import { useNavigate, useSearchParams } from 'react-router';
import { getAccounts, getActiveAccountId } from '../core/auth/accounts';
import { useSessionService } from '../core/session/SessionContext';
import { setSharedItem } from '../core/stores/directAccess';
import { PENDING_NOTIFICATION_ROUTE_KEY } from '../core/stores/storeKeys';
import { ActivitiesList } from './ActivitiesList';
import { openOutsideNotification } from './notificationRedirect';

/**
 * "/n": the Activities list. A "data" parameter carries a notification clicked outside the app;
 * it is opened (switching accounts when it belongs to another signed-in one) and cleared.
 */
export function ActivitiesScreen() {
  const [params, setParams] = useSearchParams();
  const navigate = useNavigate();
  const session = useSessionService();
  const lastHandledUser = useRef<string | undefined>(undefined);
  const data = params.get('data');

  useEffect(() => {
    if (!data) return;
    void openOutsideNotification(
      data,
      {
        accounts: getAccounts,
        activeAccountId: getActiveAccountId,
        switchAccount: (id) => session.switchToAccount(id),
        navigate: (route) => void navigate(route, { replace: true }),
        clearDataParam: () =>
          setParams(
            (current) => {
              const next = new URLSearchParams(current);
              next.delete('data');
              return next;
            },
            { replace: true },
          ),
        savePending: (pending) => setSharedItem(PENDING_NOTIFICATION_ROUTE_KEY, pending),
        now: Date.now,
        log: console,
      },
      lastHandledUser,
    );
  }, [data, navigate, session, setParams]);

  return <ActivitiesList />;
}
