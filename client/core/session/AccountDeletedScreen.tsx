import { useRef, useState } from 'react';
import { CenteredView } from '../ui/CenteredView';
import { useSessionService } from './SessionContext';

const FAILURES = {
  'restore-failed': 'Failed to restore account. Please try again.',
  'sign-in-failed': 'Account restored, but sign-in failed. Please try again or sign out.',
} as const;

export function AccountDeletedScreen() {
  const session = useSessionService();
  // One restore request per screen, however often the button is pressed.
  const restoreRequested = useRef(false);
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);

  const restore = async () => {
    if (restoreRequested.current) return;
    restoreRequested.current = true;
    setBusy(true);
    setFailure(null);
    const outcome = await session.restoreDeletedAccount();
    setBusy(false);
    if (outcome !== 'restored') setFailure(FAILURES[outcome]);
  };

  return (
    <CenteredView testId="account-deleted-screen">
      <h1 style={{ fontSize: 22, margin: 0 }}>Account Deleted</h1>
      <p style={{ margin: 0 }}>This account has been deleted and is no longer accessible.</p>
      <p style={{ margin: 0 }}>You can restore your account to continue using it.</p>
      {failure && (
        <p role="alert" data-testid="account-deleted-error" style={{ margin: 0, color: '#dc2626' }}>
          {failure}
        </p>
      )}
      <div style={{ display: 'flex', gap: 12 }}>
        <button
          type="button"
          data-testid="account-restore"
          disabled={busy}
          onClick={() => void restore()}
        >
          Restore Account
        </button>
        <button
          type="button"
          data-testid="account-deleted-sign-out"
          onClick={() => void session.logout()}
        >
          Sign out
        </button>
      </div>
    </CenteredView>
  );
}
