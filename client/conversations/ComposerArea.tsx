import { useTranslation } from '../core/i18n/useTranslation';
import { useActiveWorkspace } from '../workspace/ActiveWorkspaceContext';
import { BlockedNotice } from '../workspace/BlockedNotice';

/** Where a room's message box goes; a blocked member reads why they cannot post instead. */
export function ComposerArea() {
  const { t } = useTranslation('chats');
  const { activeWorkspaceBlocked } = useActiveWorkspace();
  return (
    <footer
      data-testid="composer-area"
      style={{
        padding: 12,
        borderTop: '1px solid rgba(128, 128, 128, 0.2)',
        color: 'CanvasText',
        fontFamily: 'Inter, system-ui, sans-serif',
      }}
    >
      {activeWorkspaceBlocked ? (
        <BlockedNotice />
      ) : (
        <p style={{ margin: 0, opacity: 0.6 }}>{t('composerPending')}</p>
      )}
    </footer>
  );
}
