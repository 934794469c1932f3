import { useEffect, useState } from 'react';
import { useTranslation } from '../i18n/useTranslation';
import { takeAccountSwitchGreeting } from './sessionService';

const SHOW_AFTER_MS = 500;
const VISIBLE_FOR_MS = 4000;

type Greeting = NonNullable<ReturnType<typeof takeAccountSwitchGreeting>>;

/** The "Logged into" toast after an account change; the stored greeting is read once. */
export function AccountSwitchGreeting() {
  const [greeting, setGreeting] = useState<Greeting | undefined>();
  const { t } = useTranslation('profile');
  useEffect(() => {
    const show = setTimeout(() => setGreeting(takeAccountSwitchGreeting()), SHOW_AFTER_MS);
    return () => clearTimeout(show);
  }, []);
  useEffect(() => {
    if (!greeting) return;
    const hide = setTimeout(() => setGreeting(undefined), VISIBLE_FOR_MS);
    return () => clearTimeout(hide);
  }, [greeting]);
  if (!greeting) return null;
  return (
    <div
      data-testid="account-switch-toast"
      role="status"
      style={{
        position: 'fixed',
        top: 12,
        left: '50%',
        transform: 'translateX(-50%)',
        zIndex: 1000,
        pointerEvents: 'none',
        display: 'flex',
        alignItems: 'center',
        gap: 10,
        padding: '8px 14px',
        borderRadius: 10,
        background: 'Canvas',
        color: 'CanvasText',
        boxShadow: '0 2px 12px rgba(0, 0, 0, 0.25)',
        fontFamily: 'Inter, system-ui, sans-serif',
      }}
    >
      {greeting.picture && (
        <img src={greeting.picture} alt="" width={28} height={28} style={{ borderRadius: '50%' }} />
      )}
      <div style={{ display: 'flex', flexDirection: 'column' }}>
        <strong style={{ fontSize: 13 }}>
          {t('loggedInto', 'Logged into {{name}}', { name: greeting.name })}
        </strong>
        {greeting.email && <span style={{ fontSize: 12, opacity: 0.7 }}>{greeting.email}</span>}
      </div>
    </div>
  );
}
