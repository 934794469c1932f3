import { useState } from 'react';
import { Link, useNavigate } from 'react-router';
import { useTranslation } from '../core/i18n/useTranslation';
import { COMPOSE_ROUTE } from '../core/navigation/routes';
import { Button } from '../core/ui/Button';
import { CenteredActions, CenteredArt, CenteredText, CenteredView } from '../core/ui/CenteredView';
import { AlertDialog } from '../core/ui/Dialog';
import { useActiveWorkspace } from './ActiveWorkspaceContext';
import { errorText } from './errorText';
import { acceptInvitation, setActiveWorkspace } from './workspaceApi';

const LOG_PREFIX = '[Join]';

/** The invitation in a join link: accept it and land in the joined workspace. */
export function AcceptInvitationView({ token }: { token: string }) {
  const { t } = useTranslation('workspaces');
  const navigate = useNavigate();
  const { refetch } = useActiveWorkspace();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const accept = async () => {
    setBusy(true);
    try {
      const answer = await acceptInvitation(token);
      if (answer.alreadyAccepted) {
        console.info(LOG_PREFIX, 'Invitation already accepted, redirecting to workspace/channel');
      }
      if (answer.workspaceId) {
        // Joining worked even if the switch does not; the list below still shows the workspace.
        await setActiveWorkspace(answer.workspaceId).catch((failure: unknown) =>
          console.warn(LOG_PREFIX, 'Could not make the joined workspace active:', failure),
        );
      }
      await refetch();
      void navigate(
        answer.channelId ? `/r/${encodeURIComponent(answer.channelId)}` : COMPOSE_ROUTE,
        { replace: true },
      );
    } catch (failure) {
      setError(errorText(failure, t('join.acceptFailed')));
      setBusy(false);
    }
  };

  return (
    <CenteredView testId="join-screen" landmark>
      <CenteredArt icon="space" />
      <h1>{t('join.invitedTitle')}</h1>
      <CenteredText>{t('join.invitedMessage')}</CenteredText>
      <CenteredActions>
        <Button
          variant="primary"
          size="lg"
          data-testid="join-accept"
          disabled={busy}
          onClick={() => void accept()}
        >
          {busy ? t('join.accepting') : t('join.accept')}
        </Button>
      </CenteredActions>
      <CenteredText>
        {t('join.notNow')} <Link to={COMPOSE_ROUTE}>{t('join.continue')}</Link>
      </CenteredText>
      {error && (
        <AlertDialog
          title={t('join.alertTitle')}
          message={error}
          testId="join-alert"
          onClose={() => setError(null)}
        />
      )}
    </CenteredView>
  );
}
