import { useEffect, useRef, useState } from 'react';
import { accountDisplay } from '../auth/accounts';
import { useTranslation } from '../i18n/useTranslation';
import { AccountMenuEntries } from '../session/AccountMenuEntries';
import { useSessionState } from '../session/SessionContext';
import { WorkspaceSwitcher } from '../../workspace/WorkspaceSwitcher';

/** The account button at the bottom of the wide navigation bar; opens the profile entries. */
export function AccountMenu() {
  const { t } = useTranslation('app');
  const { accounts, activeAccountId } = useSessionState();
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const active = accounts.find((account) => account.id === activeAccountId);
  const name = active ? accountDisplay(active).name : '';
  // Named after the signed-in account, as the button shows its initial.
  const label = name || t('navigation.account', 'Account');

  useEffect(() => {
    if (!open) return;
    const onPointerDown = (event: PointerEvent) => {
      if (root.current && !root.current.contains(event.target as Node)) setOpen(false);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') setOpen(false);
    };
    document.addEventListener('pointerdown', onPointerDown);
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('pointerdown', onPointerDown);
      document.removeEventListener('keydown', onKey);
    };
  }, [open]);

  return (
    <div ref={root} style={{ position: 'relative' }}>
      <button
        type="button"
        data-testid="account-menu-button"
        aria-label={label}
        title={label}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((value) => !value)}
        style={{
          width: 36,
          height: 36,
          borderRadius: '50%',
          border: 'none',
          background: 'rgba(128, 128, 128, 0.3)',
          color: 'inherit',
          cursor: 'pointer',
        }}
      >
        {(name || '?').slice(0, 1).toUpperCase()}
      </button>
      {open && (
        <div
          style={{
            position: 'absolute',
            left: '100%',
            bottom: 0,
            marginLeft: 8,
            minWidth: 240,
            padding: 8,
            borderRadius: 8,
            background: 'Canvas',
            color: 'CanvasText',
            boxShadow: '0 4px 16px rgba(0, 0, 0, 0.25)',
            zIndex: 50,
          }}
        >
          <WorkspaceSwitcher onSwitched={() => setOpen(false)} />
          <AccountMenuEntries />
        </div>
      )}
    </div>
  );
}
