import { useQuery } from '@tanstack/react-query';
import { useEffect, useState } from 'react';
import { Link, useNavigate } from 'react-router';
import { useTranslation } from '../core/i18n/useTranslation';
import { COMPOSE_ROUTE } from '../core/navigation/routes';
import { Button } from '../core/ui/Button';
import { CenteredActions, CenteredArt, CenteredText, CenteredView } from '../core/ui/CenteredView';
import { AlertDialog } from '../core/ui/Dialog';
import styles from './PendingInvitationsView.module.css';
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
      <CenteredView testId="join-loading" landmark>
        <Spinner size="large" />
      </CenteredView>
    );
  }
  if (onboarding.isError) {
    return (
      <CenteredView testId="join-screen" landmark>
        {!dismissed && (
          <AlertDialog
            title={t('join.errorTitle')}
            message={t('join.loadFailed')}
            testId="join-alert"
            onClose={() => setDismissed(true)}
          />
        )}
        <ContinueButton label={t('join.continue')} />
      </CenteredView>
    );
  }
  const invitations =
    onboarding.data.action === 'pending_invitations' ? onboarding.data.invitations : [];
  return (
    <CenteredView testId="join-screen" landmark>
      <CenteredArt icon="space" />
      <h1>{t('join.pendingTitle')}</h1>
      {invitations.length === 0 ? (
        <CenteredText>{t('join.noPending')}</CenteredText>
      ) : (
        <ul className={styles.list}>
          {invitations.map((invitation) => (
            <li key={invitation.id} data-testid="pending-invitation" className={styles.card}>
              <span>
                {t('join.workspace')} {invitation.workspaceId}
              </span>
              <span>
                {t('join.invitedAs')} {invitation.role}
              </span>
              <span className={styles.hint}>{t('join.openEmail')}</span>
            </li>
          ))}
        </ul>
      )}
      <ContinueButton label={t('join.continue')} />
    </CenteredView>
  );
}

function ContinueButton({ label }: { label: string }) {
  return (
    <CenteredActions>
      <Button asChild variant="primary">
        <Link to={COMPOSE_ROUTE}>{label}</Link>
      </Button>
    </CenteredActions>
  );
}
