import { useTranslation } from '../i18n/useTranslation';

/** A blocking notice with one button, drawn in the page (native dialogs are off in the shell). */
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
    <div
      style={{
        position: 'fixed',
        inset: 0,
        zIndex: 1100,
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        background: 'rgba(0, 0, 0, 0.4)',
      }}
    >
      <div
        role="alertdialog"
        aria-labelledby={`${testId}-title`}
        data-testid={testId}
        style={{
          minWidth: 280,
          maxWidth: 400,
          padding: 20,
          borderRadius: 12,
          background: 'Canvas',
          color: 'CanvasText',
          display: 'flex',
          flexDirection: 'column',
          gap: 12,
        }}
      >
        <h2 id={`${testId}-title`} style={{ fontSize: 18, margin: 0 }}>
          {title}
        </h2>
        <p style={{ margin: 0 }}>{message}</p>
        <button type="button" onClick={onClose} style={{ alignSelf: 'flex-end' }}>
          {t('components.session.ok', 'OK')}
        </button>
      </div>
    </div>
  );
}
