import { useTranslation } from '../i18n/useTranslation';
import { Button } from '../ui/Button';
import { Dialog, DialogActions } from '../ui/Dialog';
import { Muted } from '../ui/Screen';
import type { VersionCheck } from './useVersionCheck';

/** Blocks the signed-in area while this build is below the minimum; there is no way to close it. */
export function UpdateRequiredDialog({ check }: { check: VersionCheck }) {
  const { t } = useTranslation();
  if (!check.isUpdateRequired) return null;
  const { currentVersion, minSupportedVersion } = check;
  return (
    <Dialog
      title={t('update.required.title', 'Update required')}
      testId="update-required"
      dismissible={false}
      onClose={() => undefined}
    >
      <p>
        {t(
          'update.required.message',
          'A new version of Nimbrel is available. Please update to continue using the app.',
        )}
      </p>
      {currentVersion && minSupportedVersion ? (
        <Muted>
          {t('update.required.currentVersion', 'Current version: {{version}}', {
            version: currentVersion,
          })}
          <br />
          {t('update.required.requiredVersion', 'Required version: {{version}}', {
            version: minSupportedVersion,
          })}
        </Muted>
      ) : null}
      <DialogActions>
        <Button variant="primary" onClick={() => void check.update()}>
          {t('update.required.updateNow', 'Update now')}
        </Button>
      </DialogActions>
    </Dialog>
  );
}
