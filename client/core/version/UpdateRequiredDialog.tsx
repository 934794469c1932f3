import { useTranslation } from '../i18n/useTranslation';
import { ModalFrame } from './ModalFrame';
import type { VersionCheck } from './useVersionCheck';

/** Blocks the signed-in area while this build is below the minimum; there is no way to close it. */
export function UpdateRequiredDialog({ check }: { check: VersionCheck }) {
  const { t } = useTranslation();
  if (!check.isUpdateRequired) return null;
  const { currentVersion, minSupportedVersion } = check;
  return (
    <ModalFrame title={t('update.required.title', 'Update required')} testId="update-required">
      <p style={{ margin: 0 }}>
        {t(
          'update.required.message',
          'A new version of Nimbrel is available. Please update to continue using the app.',
        )}
      </p>
      {currentVersion && minSupportedVersion ? (
        <div style={{ fontSize: 14, opacity: 0.8 }}>
          <div>
            {t('update.required.currentVersion', 'Current version: {{version}}', {
              version: currentVersion,
            })}
          </div>
          <div>
            {t('update.required.requiredVersion', 'Required version: {{version}}', {
              version: minSupportedVersion,
            })}
          </div>
        </div>
      ) : null}
      <button type="button" onClick={() => void check.update()}>
        {t('update.required.updateNow', 'Update now')}
      </button>
    </ModalFrame>
  );
}
