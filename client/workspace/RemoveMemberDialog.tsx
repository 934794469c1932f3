import { useState } from 'react';
import { useTranslation } from '../core/i18n/useTranslation';
import { Dialog, DialogActions } from '../core/ui/Dialog';
import type { WorkspaceMember } from './workspaceRecords';

export function RemoveMemberDialog({
  member,
  onConfirm,
  onClose,
}: {
  member: WorkspaceMember;
  onConfirm: () => Promise<boolean>;
  onClose: () => void;
}) {
  const { t } = useTranslation('members');
  const [busy, setBusy] = useState(false);
  const confirm = async () => {
    setBusy(true);
    const ok = await onConfirm();
    setBusy(false);
    if (ok) onClose();
  };
  return (
    <Dialog title={t('remove.title')} testId="remove-member" onClose={onClose}>
      <p style={{ margin: 0 }}>{t('remove.message', { name: member.name })}</p>
      <DialogActions>
        <button type="button" onClick={onClose}>
          {t('remove.cancel')}
        </button>
        <button
          type="button"
          data-testid="remove-confirm"
          disabled={busy}
          onClick={() => void confirm()}
        >
          {t('remove.confirm')}
        </button>
      </DialogActions>
    </Dialog>
  );
}
