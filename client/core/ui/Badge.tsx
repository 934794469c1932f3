import type { ReactNode } from 'react';
import styles from './Badge.module.css';

/** A short label on a row: a role, a state ("Blocked"), a count. */
export function Badge({
  tone = 'neutral',
  testId,
  children,
}: {
  tone?: 'neutral' | 'accent' | 'danger' | 'warning';
  testId?: string;
  children: ReactNode;
}) {
  return (
    <span
      className={`${styles.badge} ${tone !== 'neutral' ? styles[tone] : ''}`}
      data-testid={testId}
    >
      {children}
    </span>
  );
}
