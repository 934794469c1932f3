import { Navigate, Outlet, useLocation } from 'react-router';
import { getLoginRedirect, ERROR_ROUTE } from '../../core/navigation/returnTo';
import { useSessionPhase } from '../../core/session/SessionContext';
import { ESessionPhase } from '../../core/session/sessionPhase';
import { SignedInArea } from '../../core/session/SignedInArea';
import { CenteredView } from '../../core/ui/CenteredView';
import { Spinner } from '../../core/ui/Spinner';
import { RealtimeProvider } from '../../conversations/realtime/RealtimeProvider';
import { NotificationsProvider } from '../../notifications/NotificationsProvider';
import { RecipientsProvider } from '../../rooms/dms/RecipientsProvider';
import { RoomListsProvider } from '../../rooms/sidebar/RoomsSidePanel';
import { WorkspaceProvider } from '../../workspace/WorkspaceProvider';

/** The signed-in area's gate: nothing inside it is drawn for a signed-out window. */
export default function ProtectedLayout() {
  const phase = useSessionPhase();
  const { pathname, search } = useLocation();

  if (phase === ESessionPhase.Loading) {
    return (
      <CenteredView testId="session-loading">
        <Spinner size="large" />
      </CenteredView>
    );
  }
  if (phase === ESessionPhase.ProviderError) return <Navigate to={ERROR_ROUTE} replace />;
  if (phase === ESessionPhase.SignedOut) {
    return <Navigate to={getLoginRedirect(pathname, search)} replace />;
  }
  return (
    <SignedInArea>
      <WorkspaceProvider>
        <RealtimeProvider>
          <NotificationsProvider>
            <RecipientsProvider>
              <RoomListsProvider>
                <Outlet />
              </RoomListsProvider>
            </RecipientsProvider>
          </NotificationsProvider>
        </RealtimeProvider>
      </WorkspaceProvider>
    </SignedInArea>
  );
}
