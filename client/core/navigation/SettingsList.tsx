import type { ReactNode } from 'react';
import { useLocation, useNavigate } from 'react-router';
import { useTranslation } from '../i18n/useTranslation';
import { ListButton } from '../ui/ListButton';
import { useIsSmallScreen } from './screenSize';
import { SETTINGS_ORDERED } from './settingsEntries';
import styles from './SettingsList.module.css';

/** The settings screens, each with its icon; the one shown is marked. */
export function SettingsList() {
  const { t } = useTranslation('settings');
  const navigate = useNavigate();
  const { pathname } = useLocation();
  return (
    <ul className={styles.list} data-testid="settings-list">
      {SETTINGS_ORDERED.map((entry) => (
        <li key={entry.key}>
          <ListButton
            data-testid={`settings-entry-${entry.key}`}
            leading={entry.icon}
            title={t(entry.titleKey, entry.title)}
            current={pathname === entry.route ? 'page' : undefined}
            onClick={() => void navigate(entry.route)}
          />
        </li>
      ))}
    </ul>
  );
}

/**
 * The settings section: in the wide layout the list of settings stays beside the screen; the
 * small layout shows one or the other (the screens have a back button to the list).
 */
export function SettingsFrame({ children }: { children: ReactNode }) {
  const { t } = useTranslation('settings');
  const small = useIsSmallScreen();
  if (small) return <>{children}</>;
  return (
    <div className={styles.frame}>
      <nav className={styles.column} aria-labelledby="settings-list-heading">
        <h2 id="settings-list-heading" className={styles.heading}>
          {t('settings:title', 'Settings')}
        </h2>
        <SettingsList />
      </nav>
      <div className={styles.content}>{children}</div>
    </div>
  );
}
