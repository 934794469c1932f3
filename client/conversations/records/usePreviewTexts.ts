import { useMemo } from 'react';
import { useTranslation } from '../../core/i18n/useTranslation';
import type { PreviewTexts } from './messagePreview';

/** The words of message previews in the user's language. */
export function usePreviewTexts(): PreviewTexts {
  const { t, i18n } = useTranslation('chats');
  const language = i18n.language;
  return useMemo(
    () => ({
      deleted: t('record.deleted'),
      shared: (items) => t('preview.shared', { items }),
      count: (kind, count, shown) => t(`preview.${kind}`, { count, shown }),
    }),
    // The texts change with the language.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [t, language],
  );
}
