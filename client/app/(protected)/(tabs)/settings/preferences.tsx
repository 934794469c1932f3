import { useFeatureFlags } from '../../../../core/flags/useFeatureFlags';
import { PreviewFeaturesButton } from '../../../../core/flags/PreviewFeaturesButton';
import { LanguagePicker } from '../../../../core/i18n/LanguagePicker';
import { useTranslation } from '../../../../core/i18n/useTranslation';
import { ColorModePicker } from '../../../../core/theme/ColorModePicker';
import { Card, Row } from '../../../../core/ui/Screen';
import { DownloadDesktopApp } from '../../../../core/version/DownloadDesktopApp';
import { useDesktopDownloads } from '../../../../core/version/useDesktopDownloads';
import { SettingsScreen } from '../../../../workspace/SettingsScreen';

/**
 * The user's own choices on this machine. Preview features are offered to staff only, and the
 * desktop download only in a browser (the desktop build is what it would download).
 */
export default function PreferencesSettingsScreen() {
  const { t } = useTranslation('settings');
  const { isInternalUser } = useFeatureFlags();
  const { downloads } = useDesktopDownloads();
  return (
    <SettingsScreen
      testId="preferences-screen"
      title={t('preferences.title', 'Preferences')}
      backLabel={t('translation:actions.back', 'Back')}
    >
      <Card>
        <Row title={t('appearance.title', 'Appearance')} testId="preferences-appearance">
          <ColorModePicker />
        </Row>
        <Row title={t('language.title', 'Language')} testId="preferences-language">
          <LanguagePicker />
        </Row>
        {isInternalUser && (
          <Row title={t('previewFeatures.row', 'Preview features')} testId="preferences-preview">
            <PreviewFeaturesButton />
          </Row>
        )}
        {downloads.length > 0 && (
          <Row title={t('desktopApp.title', 'Desktop app')} testId="preferences-desktop-app">
            <DownloadDesktopApp />
          </Row>
        )}
      </Card>
    </SettingsScreen>
  );
}
