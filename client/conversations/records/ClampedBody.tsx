import { useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from '../../core/i18n/useTranslation';
import styles from './MessageRecord.module.css';

/** Long bodies are cut to this height (with a fade) until the reader asks for the rest. */
export const CLAMPED_BODY_HEIGHT = 300;

/**
 * A body drawn at most 300 points high with a fade at the foot while `clamp` holds; "Show more"
 * opens it in full. Bodies that fit are drawn as they are.
 */
export function ClampedBody({ clamp, children }: { clamp: boolean; children: ReactNode }) {
  const { t } = useTranslation('chats');
  const ref = useRef<HTMLDivElement>(null);
  const [overflows, setOverflows] = useState(false);
  const [open, setOpen] = useState(false);
  const clamped = clamp && !open;

  useLayoutEffect(() => {
    const element = ref.current;
    if (!clamp || !element) return;
    const measure = () => setOverflows(element.scrollHeight > CLAMPED_BODY_HEIGHT + 1);
    measure();
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    for (const child of element.children) observer.observe(child);
    return () => observer.disconnect();
  }, [clamp]);

  return (
    <>
      <div
        ref={ref}
        className={clamped ? styles.clamped : undefined}
        data-clamped={clamped && overflows ? 'true' : undefined}
      >
        {children}
      </div>
      {clamp && overflows && (
        <button type="button" className={styles.showMore} onClick={() => setOpen((v) => !v)}>
          {open ? t('record.showLess') : t('record.showMore')}
        </button>
      )}
    </>
  );
}
