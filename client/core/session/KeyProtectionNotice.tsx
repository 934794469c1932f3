import { useEffect, useState } from 'react';
import { storageKey } from '../auth/protectedStorage';
import { useTranslation } from '../i18n/useTranslation';
import { getSharedText, setSharedText } from '../stores/directAccess';

const SHOWN_KEY = 'nimbrel_key_protection_notice_shown';

/**
 * Tells the user once, plainly, when the desktop shell could reach no keyring and the key that
 * seals the sign-in tokens sits in an ordinary file.
 */
export function KeyProtectionNotice() {
  const [visible, setVisible] = useState(false);
  const { t } = useTranslation();
  useEffect(() => {
    let live = true;
    void storageKey().then((key) => {
      if (!live || !key || key.isProtected || getSharedText(SHOWN_KEY) === 'true') return;
      setSharedText(SHOWN_KEY, 'true');
      setVisible(true);
    });
    return () => {
      live = false;
    };
  }, []);
  if (!visible) return null;
  return (
    <div
      data-testid="key-unprotected-notice"
      role="alert"
      style={{
        position: 'fixed',
        left: 16,
        right: 16,
        bottom: 16,
        zIndex: 1001,
        display: 'flex',
        gap: 12,
        alignItems: 'center',
        padding: '12px 16px',
        borderRadius: 8,
        background: '#3a2a00',
        color: '#fff',
        fontFamily: 'Inter, system-ui, sans-serif',
        fontSize: 14,
      }}
    >
      <span style={{ flex: 1 }}>
        {t(
          'components.session.keyUnprotected',
          'No system keyring is available, so your sign-in is kept in a file that only your user account can read, but that the system does not encrypt.',
        )}
      </span>
      <button type="button" onClick={() => setVisible(false)}>
        {t('components.session.ok', 'OK')}
      </button>
    </div>
  );
}
