import { useTranslation } from '../../../../core/i18n/useTranslation';
import { RedirectTo } from '../../../../core/navigation/RedirectTo';
import { SETTINGS_ACCOUNT_ROUTE } from '../../../../core/navigation/routes';
import { useIsSmallScreen } from '../../../../core/navigation/screenSize';
import { SettingsList } from '../../../../core/navigation/SettingsList';
import { Screen } from '../../../../core/ui/Screen';

/**
 * The settings list. The wide layout shows the list beside every settings screen, so there the
 * index goes straight to the first one.
 */
export default function SettingsIndexScreen() {
  const { t } = useTranslation('settings');
  const small = useIsSmallScreen();
  if (!small) return <RedirectTo path={SETTINGS_ACCOUNT_ROUTE} />;
  return (
    <Screen testId="settings-index" title={t('title', 'Settings')}>
      <SettingsList />
    </Screen>
  );
}
