import { useState } from 'react';
import { accountDisplay, type AccountRecord } from '../auth/accounts';
import { useTranslation } from '../i18n/useTranslation';
import { Avatar } from '../ui/Avatar';
import { Icon } from '../ui/icons';
import { ListButton } from '../ui/ListButton';
import styles from './AccountMenuEntries.module.css';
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
    <div data-testid="account-menu" className={styles.entries}>
      <ul className={styles.list}>
        {orderAccounts(accounts, activeAccountId).map((account) => {
          const { name, email, picture } = accountDisplay(account);
          const active = account.id === activeAccountId;
          return (
            <li key={account.id}>
              <ListButton
                data-testid="profile-account"
                data-account-id={account.id}
                data-active={active ? 'true' : 'false'}
                current={active}
                disabled={active}
                leading={<Avatar name={name} email={email} picture={picture} size="sm" />}
                title={name}
                subtitle={email || undefined}
                onClick={() => void session.switchToAccount(account.id)}
              />
            </li>
          );
        })}
      </ul>
      <div className={styles.actions}>
        <ListButton
          data-testid="manage-profiles"
          aria-expanded={manageOpen}
          leading="user-plus"
          title={t('manageProfiles', 'Manage profiles')}
          trailing={<Icon name={manageOpen ? 'chevron-down' : 'chevron-right'} />}
          onClick={() => setManageOpen((open) => !open)}
        />
        {manageOpen && (
          <div className={styles.manage}>
            <ListButton
              data-testid="add-profile"
              leading="plus"
              title={t('addProfile', 'Add profile')}
              onClick={() =>
                void session.login({ addAccount: true }).catch((error: unknown) => {
                  console.error('[Auth]', 'Add profile failed:', error);
                })
              }
            />
            <ListButton
              data-testid="logout-all-profiles"
              leading="log-out"
              title={t('logOutAll', 'Log out of all profiles')}
              onClick={() => void session.logout()}
            />
          </div>
        )}
        <ListButton
          data-testid="logout"
          leading="log-out"
          title={t('logOut', 'Log out')}
          onClick={() => void session.logoutActiveAccount()}
        />
      </div>
    </div>
  );
}
