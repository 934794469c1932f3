import { useState } from 'react';
import { useTranslation } from '../core/i18n/useTranslation';
import { AlertDialog } from '../core/ui/Dialog';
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
    <AlertDialog
      title={t('remove.title')}
      message={t('remove.message', { name: member.name })}
      testId="remove-member"
      onClose={onClose}
      cancelLabel={t('remove.cancel')}
      confirm={{
        label: t('remove.confirm'),
        onPress: () => void confirm(),
        testId: 'remove-confirm',
        tone: 'danger',
        disabled: busy,
      }}
    />
  );
}
