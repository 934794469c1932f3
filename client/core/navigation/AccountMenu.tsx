import { useState } from 'react';
import { useNavigate } from 'react-router';
import { accountDisplay } from '../auth/accounts';
import { useTranslation } from '../i18n/useTranslation';
import { AccountMenuEntries } from '../session/AccountMenuEntries';
import { useSessionState } from '../session/SessionContext';
import { Avatar } from '../ui/Avatar';
import { ListButton } from '../ui/ListButton';
import { Popover } from '../ui/Popover';
import { Tooltip } from '../ui/Tooltip';
import { WorkspaceSwitcher } from '../../workspace/WorkspaceSwitcher';
import styles from './AccountMenu.module.css';
import { SETTINGS_ROUTE } from './routes';

/**
 * The account button at the bottom of the wide navigation bar, showing the signed-in person's
 * avatar; it opens the workspaces, the profiles and the way to the personal settings.
 */
export function AccountMenu() {
  const { t } = useTranslation('app');
  const navigate = useNavigate();
  const { accounts, activeAccountId } = useSessionState();
  const [open, setOpen] = useState(false);
  const active = accounts.find((account) => account.id === activeAccountId);
  const { name, email, picture } = active
    ? accountDisplay(active)
    : { name: '', email: '', picture: undefined };
  // Named after the signed-in account, as the button shows its avatar.
  const label = name || t('navigation.account', 'Account');

  return (
    <Popover
      open={open}
      onOpenChange={setOpen}
      side="right"
      align="end"
      label={label}
      testId="account-menu-panel"
      trigger={
        <Tooltip label={label} side="right">
          <button
            type="button"
            data-testid="account-menu-button"
            aria-label={label}
            className={styles.trigger}
          >
            <Avatar name={name} email={email} picture={picture} size="sm" />
          </button>
        </Tooltip>
      }
    >
      <div className={styles.panel}>
        <WorkspaceSwitcher onSwitched={() => setOpen(false)} />
        <div className={styles.separator} />
        <AccountMenuEntries />
        <div className={styles.separator} />
        <ListButton
          data-testid="account-menu-settings"
          leading="settings"
          title={t('navigation.personalSettings', 'Personal settings')}
          onClick={() => {
            setOpen(false);
            void navigate(SETTINGS_ROUTE);
          }}
        />
      </div>
    </Popover>
  );
}
