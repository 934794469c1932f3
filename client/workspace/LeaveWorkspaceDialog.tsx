import { useState } from 'react';
import { useNavigate } from 'react-router';
import { useTranslation } from '../core/i18n/useTranslation';
import { COMPOSE_ROUTE } from '../core/navigation/routes';
import { AlertDialog, DialogError } from '../core/ui/Dialog';
import { showToast } from '../core/ui/toastStore';
import { useActiveWorkspace } from './ActiveWorkspaceContext';
import { errorText } from './errorText';
import { leaveWorkspace } from './workspaceApi';

/** Leaving the active workspace; a refusal is shown inside the dialog, which stays open. */
export function LeaveWorkspaceDialog({ onClose }: { onClose: () => void }) {
  const { t } = useTranslation('workspaces');
  const navigate = useNavigate();
  const { activeWorkspace, refetch } = useActiveWorkspace();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const workspaceName = activeWorkspace?.name ?? '';

  const leave = async () => {
    if (!activeWorkspace) return;
    setBusy(true);
    setError(null);
    try {
      await leaveWorkspace(activeWorkspace.id);
    } catch (failure) {
      setError(errorText(failure, t('leave.failed')));
      setBusy(false);
      return;
    }
    showToast({ type: 'success', title: t('leave.success', { workspaceName }) });
    void refetch();
    onClose();
    void navigate(COMPOSE_ROUTE);
  };

  return (
    <AlertDialog
      title={t('leave.title', { workspaceName })}
      message={t('leave.message')}
      testId="leave-workspace"
      onClose={onClose}
      cancelLabel={t('leave.cancel')}
      confirm={{
        label: t('leave.confirm'),
        onPress: () => void leave(),
        testId: 'leave-confirm',
        tone: 'danger',
        disabled: busy,
      }}
    >
      {error && <DialogError>{error}</DialogError>}
    </AlertDialog>
  );
}
