import { useState } from 'react';
import { useTranslation } from '../i18n/useTranslation';
import { Button } from '../ui/Button';
import { ManagePreviewFeaturesDialog } from './ManagePreviewFeaturesDialog';
import { useFeatureFlags } from './useFeatureFlags';

/**
 * "Manage" for the preview features, with the dialog it opens. Only staff may switch preview
 * features, so everyone else gets nothing at all.
 */
export function PreviewFeaturesButton() {
  const { t } = useTranslation('settings');
  const { isInternalUser } = useFeatureFlags();
  const [open, setOpen] = useState(false);
  if (!isInternalUser) return null;
  return (
    <>
      <Button data-testid="manage-preview-features-open" onClick={() => setOpen(true)}>
        {t('previewFeatures.manage', 'Manage')}
      </Button>
      {open && <ManagePreviewFeaturesDialog onClose={() => setOpen(false)} />}
    </>
  );
}
