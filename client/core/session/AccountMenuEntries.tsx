import { useState } from 'react';
import { accountDisplay, type AccountRecord } from '../auth/accounts';
import { useTranslation } from '../i18n/useTranslation';
import { useSessionService, useSessionState } from './SessionContext';

/** The accounts with the active one first, then the others most recently used first. */
export function orderAccounts(
  accounts: readonly AccountRecord[],
  activeId: string | undefined,
): AccountRecord[] {
  return [...accounts].sort((a, b) => {
    if (a.id === activeId) return -1;
    if (b.id === activeId) return 1;
    return (b.lastUsed ?? 0) - (a.lastUsed ?? 0);
  });
}

function Avatar({ name, picture }: { name: string; picture: string | undefined }) {
  const size = 32;
  if (picture) {
    return <img src={picture} alt="" width={size} height={size} style={{ borderRadius: '50%' }} />;
  }
  return (
    <span
      aria-hidden
      style={{
        width: size,
        height: size,
        borderRadius: '50%',
        display: 'inline-flex',
        alignItems: 'center',
        justifyContent: 'center',
        background: 'rgba(128, 128, 128, 0.3)',
      }}
    >
      {name.slice(0, 1).toUpperCase()}
    </span>
  );
}

/**
 * The profile list and its actions, shared by the profile screen and the navigation bar's account
 * menu: pressing another profile switches to it; "Manage profiles" adds one or signs out of all;
 * "Log out" leaves only the active profile.
 */
export function AccountMenuEntries() {
  const { accounts, activeAccountId } = useSessionState();
  const session = useSessionService();
  const [manageOpen, setManageOpen] = useState(false);
  const { t } = useTranslation('profile');

  return (
    <div data-testid="account-menu" style={{ display: 'flex', flexDirection: 'column', gap: 4 }}>
      <ul style={{ listStyle: 'none', margin: 0, padding: 0 }}>
        {orderAccounts(accounts, activeAccountId).map((account) => {
          const { name, email, picture } = accountDisplay(account);
          const active = account.id === activeAccountId;
          return (
            <li key={account.id}>
              <button
                type="button"
                data-testid="profile-account"
                data-account-id={account.id}
                data-active={active ? 'true' : 'false'}
                aria-current={active ? 'true' : undefined}
                disabled={active}
                onClick={() => void session.switchToAccount(account.id)}
                style={{
                  width: '100%',
                  display: 'flex',
                  alignItems: 'center',
                  gap: 10,
                  padding: '8px 10px',
                  border: 'none',
                  borderRadius: 8,
                  textAlign: 'left',
                  color: 'inherit',
                  background: active ? 'rgba(37, 99, 235, 0.12)' : 'transparent',
                  cursor: active ? 'default' : 'pointer',
                }}
              >
                <Avatar name={name} picture={picture} />
                <span style={{ display: 'flex', flexDirection: 'column', minWidth: 0 }}>
                  <span style={{ fontWeight: 600 }}>{name}</span>
                  {email && <span style={{ fontSize: 12, opacity: 0.7 }}>{email}</span>}
                </span>
              </button>
            </li>
          );
        })}
      </ul>
      <button
        type="button"
        data-testid="manage-profiles"
        aria-expanded={manageOpen}
        onClick={() => setManageOpen((open) => !open)}
      >
        {t('manageProfiles', 'Manage profiles')}
      </button>
      {manageOpen && (
        <div
          role="menu"
          style={{ display: 'flex', flexDirection: 'column', gap: 4, paddingLeft: 12 }}
        >
          <button
            type="button"
            role="menuitem"
            data-testid="add-profile"
            onClick={() =>
              void session.login({ addAccount: true }).catch((error: unknown) => {
                console.error('[Auth]', 'Add profile failed:', error);
              })
            }
          >
            {t('addProfile', 'Add profile')}
          </button>
          <button
            type="button"
            role="menuitem"
            data-testid="logout-all-profiles"
            onClick={() => void session.logout()}
          >
            {t('logOutAll', 'Log out of all profiles')}
          </button>
        </div>
      )}
      <button type="button" data-testid="logout" onClick={() => void session.logoutActiveAccount()}>
        {t('logOut', 'Log out')}
      </button>
    </div>
  );
}
