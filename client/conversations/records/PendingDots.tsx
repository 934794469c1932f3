import styles from './PendingDots.module.css';

/**
 * Three dots in a wave: grey while the agent's answer is pending, in the accent colour while it
 * thinks, and small and muted while a streamed answer waits for its next part.
 */
export function PendingDots({
  tone = 'pending',
  label,
}: {
  tone?: 'pending' | 'thinking';
  /** Read out in place of the dots. */
  label?: string;
}) {
  return (
    <span
      className={`${styles.dots} ${styles[tone]}`}
      data-testid={`dots-${tone}`}
      role="status"
      aria-label={label}
    >
      <span className={styles.dot} />
      <span className={styles.dot} />
      <span className={styles.dot} />
    </span>
  );
}
