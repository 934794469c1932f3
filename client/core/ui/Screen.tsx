import { useId, type ReactNode } from 'react';
import { IconButton } from './IconButton';
import styles from './Screen.module.css';

/**
 * The frame of a screen: a titled column, centred, that scrolls. Screens inside the section
 * layout sit in its `<main>`; a screen drawn on its own (sign-in, profile, join) passes
 * `landmark` to be the main region itself.
 */
export function Screen({
  testId,
  title,
  actions,
  back,
  width = 'md',
  fill = false,
  landmark = false,
  children,
}: {
  testId?: string;
  title: string;
  /** Buttons at the end of the title row. */
  actions?: ReactNode;
  /** A back button before the title (small layouts, nested screens). */
  back?: { label: string; onPress: () => void };
  /** md: forms and settings; lg: lists and tables; full: the whole width. */
  width?: 'md' | 'lg' | 'full';
  /** The content scrolls by itself and fills the height (a long list). */
  fill?: boolean;
  landmark?: boolean;
  children: ReactNode;
}) {
  const titleId = useId();
  const Tag = landmark ? 'main' : 'section';
  return (
    <Tag
      data-testid={testId}
      aria-labelledby={titleId}
      className={`${styles.screen} ${fill ? styles.fill : ''}`}
    >
      <div className={`${styles.column} ${width !== 'full' ? styles[width] : ''}`}>
        <header className={styles.header}>
          {back && <IconButton icon="back" label={back.label} onClick={back.onPress} />}
          <h1 id={titleId} className={styles.title}>
            {title}
          </h1>
          {actions && <div className={styles.actions}>{actions}</div>}
        </header>
        {children}
      </div>
    </Tag>
  );
}

/** A titled group of content on a screen. */
export function Section({
  title,
  testId,
  children,
}: {
  title?: string;
  testId?: string;
  children: ReactNode;
}) {
  const titleId = useId();
  return (
    <section
      className={styles.section}
      data-testid={testId}
      aria-labelledby={title ? titleId : undefined}
    >
      {title && (
        <h2 id={titleId} className={styles.sectionTitle}>
          {title}
        </h2>
      )}
      {children}
    </section>
  );
}

/** Settings rows in a bordered box. */
export function Card({ children }: { children: ReactNode }) {
  return <div className={styles.card}>{children}</div>;
}

/** One setting: its name and description on the left, its control on the right. */
export function Row({
  title,
  description,
  testId,
  children,
}: {
  title: string;
  description?: ReactNode;
  testId?: string;
  children?: ReactNode;
}) {
  return (
    <div className={styles.row} data-testid={testId}>
      <span className={styles.rowText}>
        <span className={styles.rowTitle}>{title}</span>
        {description && <span className={styles.rowDescription}>{description}</span>}
      </span>
      {children}
    </div>
  );
}

/** Secondary text: notes, empty states, captions. */
export function Muted({ children, testId }: { children: ReactNode; testId?: string }) {
  return (
    <p className={styles.muted} data-testid={testId}>
      {children}
    </p>
  );
}
