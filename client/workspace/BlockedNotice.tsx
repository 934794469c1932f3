import { useTranslation } from '../core/i18n/useTranslation';

/** Shown where the message box would be while the user is blocked in the active workspace. */
export function BlockedNotice() {
  const { t } = useTranslation('chats');
  return (
    <p data-testid="blocked-notice" role="status" style={{ margin: 0, opacity: 0.8 }}>
      {t('blockedDescription')}
    </p>
  );
}
