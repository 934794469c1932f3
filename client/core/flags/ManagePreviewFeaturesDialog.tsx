import { useState } from 'react';
import { useTranslation } from '../i18n/useTranslation';
import { Button } from '../ui/Button';
import { Dialog, DialogActions } from '../ui/Dialog';
import { Choice } from '../ui/Field';
import { EFeatureFlag, FEATURE_FLAGS_CONTENT, type FeatureFlags } from './featureFlags';
import { useFeatureFlags } from './useFeatureFlags';

const DIALOG_FLAGS = Object.values(EFeatureFlag).filter(
  (flag) => FEATURE_FLAGS_CONTENT[flag].showInDialog,
);

/**
 * "Manage preview features": one check box per flag the dialog shows. Nothing is stored until
 * "Update", which stores every box at once. Drawn only when open; the caller mounts it.
 */
export function ManagePreviewFeaturesDialog({ onClose }: { onClose: () => void }) {
  const { t } = useTranslation('settings');
  const { flags, updateFeatureFlags } = useFeatureFlags();
  const [draft, setDraft] = useState<FeatureFlags>(flags);
  const save = () => {
    updateFeatureFlags(draft);
    onClose();
  };
  return (
    <Dialog
      title={t('previewFeatures.title', 'Manage preview features')}
      onClose={onClose}
      testId="manage-preview-features"
    >
      {DIALOG_FLAGS.map((flag) => {
        const content = FEATURE_FLAGS_CONTENT[flag];
        return (
          <Choice
            key={flag}
            type="checkbox"
            name={flag}
            checked={draft[flag]}
            onChange={(event) => setDraft({ ...draft, [flag]: event.target.checked })}
            title={t(content.nameKey, content.name)}
            description={t(content.descriptionKey, content.description)}
          />
        );
      })}
      <DialogActions>
        <Button onClick={onClose}>{t('translation:actions.cancel', 'Cancel')}</Button>
        <Button variant="primary" onClick={save}>
          {t('translation:actions.update', 'Update')}
        </Button>
      </DialogActions>
    </Dialog>
  );
}
