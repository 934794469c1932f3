import { useTranslation } from '../../../core/i18n/useTranslation';
import styles from './blocks.module.css';

export type RenderedOrSource = 'rendered' | 'source';

/** Shows a diagram or page drawn, or its source. */
export function RenderedSourceSwitch({
  value,
  onChange,
}: {
  value: RenderedOrSource;
  onChange: (value: RenderedOrSource) => void;
}) {
  const { t } = useTranslation('messages');
  return (
    <div className={styles.switch} role="group" aria-label={t('content.view')}>
      {(['rendered', 'source'] as const).map((option) => (
        <button
          key={option}
          type="button"
          className={styles.switchOption}
          aria-pressed={value === option}
          onClick={() => onChange(option)}
        >
          {t(option === 'rendered' ? 'content.rendered' : 'content.source')}
        </button>
      ))}
    </div>
  );
}
