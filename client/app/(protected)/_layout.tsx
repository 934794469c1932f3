import { Navigate, Outlet, useLocation } from 'react-router';
import { getLoginRedirect, ERROR_ROUTE } from '../../core/navigation/returnTo';
import { useSessionState } from '../../core/session/SessionContext';
import { SignedInArea } from '../../core/session/SignedInArea';
import { CenteredView } from '../../core/ui/CenteredView';
import { Spinner } from '../../core/ui/Spinner';
import { RealtimeProvider } from '../../conversations/realtime/RealtimeProvider';
import { WorkspaceProvider } from '../../workspace/WorkspaceProvider';

/** The signed-in area's gate: nothing inside it is drawn for a signed-out window. */
export default function ProtectedLayout() {
  const { isLoading, isAuthenticated, error } = useSessionState();
  const { pathname, search } = useLocation();

  if (isLoading) {
    return (
      <CenteredView testId="session-loading">
        <Spinner size="large" />
      </CenteredView>
    );
  }
  if (error) return <Navigate to={ERROR_ROUTE} replace />;
  if (!isAuthenticated) return <Navigate to={getLoginRedirect(pathname, search)} replace />;
  return (
    <SignedInArea>
      <WorkspaceProvider>
        <RealtimeProvider>
          <Outlet />
        </RealtimeProvider>
      </WorkspaceProvider>
    </SignedInArea>
  );
}
