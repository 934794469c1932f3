import { useQuery } from '@tanstack/react-query';
import { useEffect, useState } from 'react';
import { Link, useNavigate } from 'react-router';
import { useTranslation } from '../core/i18n/useTranslation';
import { COMPOSE_ROUTE } from '../core/navigation/routes';
import { AlertDialog } from '../core/session/AlertDialog';
import { CenteredView } from '../core/ui/CenteredView';
import { Spinner } from '../core/ui/Spinner';
import { postUsersOnboarding } from './workspaceApi';

/** The join screen without a link: the invitations waiting for this person, if any. */
export function PendingInvitationsView() {
  const { t } = useTranslation('workspaces');
  const navigate = useNavigate();
  const [dismissed, setDismissed] = useState(false);
  const onboarding = useQuery({
    queryKey: ['users-onboarding'],
    queryFn: postUsersOnboarding,
    retry: false,
    gcTime: 0,
    meta: { persist: false },
  });
  const goHome = onboarding.data?.action === 'create_personal';
  useEffect(() => {
    if (goHome) void navigate(COMPOSE_ROUTE, { replace: true });
  }, [goHome, navigate]);

  if (onboarding.isPending || goHome) {
    return (
      <CenteredView testId="join-loading">
        <Spinner size="large" />
      </CenteredView>
    );
  }
  if (onboarding.isError) {
    return (
      <CenteredView testId="join-screen">
        {!dismissed && (
          <AlertDialog
            title={t('join.errorTitle')}
            message={t('join.loadFailed')}
            testId="join-alert"
            onClose={() => setDismissed(true)}
          />
        )}
        <Link to={COMPOSE_ROUTE}>{t('join.continue')}</Link>
      </CenteredView>
    );
  }
  const invitations =
    onboarding.data.action === 'pending_invitations' ? onboarding.data.invitations : [];
  return (
    <CenteredView testId="join-screen">
      <h1 style={{ fontSize: 22, margin: 0 }}>{t('join.pendingTitle')}</h1>
      {invitations.length === 0 ? (
        <p style={{ margin: 0 }}>{t('join.noPending')}</p>
      ) : (
        <ul style={{ listStyle: 'none', padding: 0, margin: 0, display: 'grid', gap: 12 }}>
          {invitations.map((invitation) => (
            <li key={invitation.id} data-testid="pending-invitation">
              <div>
                {t('join.workspace')} {invitation.workspaceId}
              </div>
              <div>
                {t('join.invitedAs')} {invitation.role}
              </div>
              <div style={{ opacity: 0.7 }}>{t('join.openEmail')}</div>
            </li>
          ))}
        </ul>
      )}
      <Link to={COMPOSE_ROUTE}>{t('join.continue')}</Link>
    </CenteredView>
  );
}
