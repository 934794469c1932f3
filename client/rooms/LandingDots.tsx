import styles from './LandingDots.module.css';

/** Stands in for the name of a landing thread, which has none until its first message. */
export function LandingDots({ label, testId }: { label: string; testId?: string }) {
  return (
    <span className={styles.dots} role="img" aria-label={label} data-testid={testId}>
      <span />
      <span />
      <span />
    </span>
  );
}
