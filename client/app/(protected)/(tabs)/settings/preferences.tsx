import type { ReactNode } from 'react';
import { useFeatureFlags } from '../../../../core/flags/useFeatureFlags';
import { PreviewFeaturesButton } from '../../../../core/flags/PreviewFeaturesButton';
import { LanguagePicker } from '../../../../core/i18n/LanguagePicker';
import { useTranslation } from '../../../../core/i18n/useTranslation';
import { DownloadDesktopApp } from '../../../../core/version/DownloadDesktopApp';
import { useDesktopDownloads } from '../../../../core/version/useDesktopDownloads';

function Row({ title, testId, children }: { title: string; testId: string; children: ReactNode }) {
  return (
    <div
      data-testid={testId}
      style={{
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'space-between',
        gap: 16,
        padding: '12px 0',
        borderBottom: '1px solid rgba(128, 128, 128, 0.2)',
      }}
    >
      <span style={{ fontWeight: 600 }}>{title}</span>
      {children}
    </div>
  );
}

/**
 * The user's own choices on this machine. Preview features are offered to staff only, and the
 * desktop download only in a browser (the desktop build is what it would download).
 */
export default function PreferencesSettingsScreen() {
  const { t } = useTranslation('settings');
  const { isInternalUser } = useFeatureFlags();
  const { downloads } = useDesktopDownloads();
  return (
    <section
      data-testid="preferences-screen"
      style={{
        width: '100%',
        maxWidth: 640,
        margin: '0 auto',
        padding: 24,
        boxSizing: 'border-box',
      }}
    >
      <h1 style={{ fontSize: 20, margin: '0 0 8px' }}>{t('preferences.title', 'Preferences')}</h1>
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
    </section>
  );
}
