import { useTranslation } from '../i18n/useTranslation';
import { Dialog } from '../ui/Dialog';

/** A blocking notice with one button. */
export function AlertDialog({
  title,
  message,
  testId,
  onClose,
}: {
  title: string;
  message: string;
  testId: string;
  onClose: () => void;
}) {
  const { t } = useTranslation();
  return (
    <Dialog title={title} testId={testId} onClose={onClose} role="alertdialog" dismissible={false}>
      <p style={{ margin: 0 }}>{message}</p>
      <button type="button" onClick={onClose} style={{ alignSelf: 'flex-end' }}>
        {t('components.session.ok', 'OK')}
      </button>
    </Dialog>
  );
}
