import { useRef, useState } from 'react';
import { useTranslation } from '../i18n/useTranslation';
import { Button } from '../ui/Button';
import { CenteredActions, CenteredArt, CenteredText, CenteredView } from '../ui/CenteredView';
import styles from './AccountDeletedScreen.module.css';
import { useSessionService } from './SessionContext';

type Failure = 'restore-failed' | 'sign-in-failed';

export function AccountDeletedScreen() {
  const session = useSessionService();
  // One restore request per screen, however often the button is pressed.
  const restoreRequested = useRef(false);
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<Failure | null>(null);
  const { t } = useTranslation();

  const restore = async () => {
    if (restoreRequested.current) return;
    restoreRequested.current = true;
    setBusy(true);
    setFailure(null);
    const outcome = await session.restoreDeletedAccount();
    setBusy(false);
    if (outcome !== 'restored') setFailure(outcome);
  };

  return (
    <CenteredView testId="account-deleted-screen" landmark>
      <CenteredArt icon="user" />
      <h1>{t('components.accountDeleted.title', 'Account Deleted')}</h1>
      <CenteredText>
        {t(
          'components.accountDeleted.message',
          'This account has been deleted and is no longer accessible.',
        )}
      </CenteredText>
      <CenteredText>
        {t(
          'components.accountDeleted.restoreHint',
          'You can restore your account to continue using it.',
        )}
      </CenteredText>
      {failure && (
        <p role="alert" data-testid="account-deleted-error" className={styles.error}>
          {failure === 'restore-failed'
            ? t(
                'components.accountDeleted.restoreFailed',
                'Failed to restore account. Please try again.',
              )
            : t(
                'components.accountDeleted.restoredSignInFailed',
                'Account restored, but sign-in failed. Please try again or sign out.',
              )}
        </p>
      )}
      <CenteredActions>
        <Button
          variant="primary"
          data-testid="account-restore"
          disabled={busy}
          onClick={() => void restore()}
        >
          {t('components.accountDeleted.restore', 'Restore Account')}
        </Button>
        <Button data-testid="account-deleted-sign-out" onClick={() => void session.logout()}>
          {t('components.accountDeleted.signOut', 'Sign out')}
        </Button>
      </CenteredActions>
    </CenteredView>
  );
}
