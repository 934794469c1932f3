import { useState } from 'react';
import { useTranslation } from '../i18n/useTranslation';
import { ModalFrame } from '../version/ModalFrame';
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
    <ModalFrame
      title={t('previewFeatures.title', 'Manage preview features')}
      onDismiss={onClose}
      testId="manage-preview-features"
    >
      {DIALOG_FLAGS.map((flag) => {
        const content = FEATURE_FLAGS_CONTENT[flag];
        return (
          <label key={flag} style={{ display: 'flex', gap: 10, alignItems: 'flex-start' }}>
            <input
              type="checkbox"
              name={flag}
              checked={draft[flag]}
              onChange={(event) => setDraft({ ...draft, [flag]: event.target.checked })}
            />
            <span style={{ display: 'flex', flexDirection: 'column', gap: 2 }}>
              <strong>{t(content.nameKey, content.name)}</strong>
              <span style={{ opacity: 0.75, fontSize: 14 }}>
                {t(content.descriptionKey, content.description)}
              </span>
            </span>
          </label>
        );
      })}
      <div style={{ display: 'flex', justifyContent: 'flex-end', gap: 8 }}>
        <button type="button" onClick={onClose}>
          {t('translation:actions.cancel', 'Cancel')}
        </button>
        <button type="button" onClick={save}>
          {t('translation:actions.update', 'Update')}
        </button>
      </div>
    </ModalFrame>
  );
}
