import { useRef, useState } from 'react';
import { useTranslation } from '../i18n/useTranslation';
import { CenteredView } from '../ui/CenteredView';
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
    <CenteredView testId="account-deleted-screen">
      <h1 style={{ fontSize: 22, margin: 0 }}>
        {t('components.accountDeleted.title', 'Account Deleted')}
      </h1>
      <p style={{ margin: 0 }}>
        {t(
          'components.accountDeleted.message',
          'This account has been deleted and is no longer accessible.',
        )}
      </p>
      <p style={{ margin: 0 }}>
        {t(
          'components.accountDeleted.restoreHint',
          'You can restore your account to continue using it.',
        )}
      </p>
      {failure && (
        <p role="alert" data-testid="account-deleted-error" style={{ margin: 0, color: '#dc2626' }}>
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
      <div style={{ display: 'flex', gap: 12 }}>
        <button
          type="button"
          data-testid="account-restore"
          disabled={busy}
          onClick={() => void restore()}
        >
          {t('components.accountDeleted.restore', 'Restore Account')}
        </button>
        <button
          type="button"
          data-testid="account-deleted-sign-out"
          onClick={() => void session.logout()}
        >
          {t('components.accountDeleted.signOut', 'Sign out')}
        </button>
      </div>
    </CenteredView>
  );
}
