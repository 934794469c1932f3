import { useSearchParams } from 'react-router';
import { AcceptInvitationView } from './AcceptInvitationView';
import { PendingInvitationsView } from './PendingInvitationsView';

/** Joining a workspace: accept the invitation in the link, or list the ones waiting. */
export function JoinScreen() {
  const [params] = useSearchParams();
  const token = params.get('token');
  return token ? <AcceptInvitationView token={token} /> : <PendingInvitationsView />;
}
