import type { ReactNode } from 'react';
import styles from './CenteredView.module.css';
import { Icon, type IconName } from './icons';

/**
 * Content centred in the available space: loading states, empty states, errors and the screens
 * that are one message and a button. `landmark` makes it the page's main region (a screen drawn
 * outside the section layout).
 */
export function CenteredView({
  testId,
  landmark = false,
  role,
  children,
}: {
  testId: string;
  landmark?: boolean;
  role?: 'alert';
  children: ReactNode;
}) {
  const Tag = landmark ? 'main' : 'div';
  return (
    <Tag data-testid={testId} role={role} className={styles.centered}>
      {children}
    </Tag>
  );
}

/** The large muted icon over an empty or error state. */
export function CenteredArt({ icon }: { icon: IconName }) {
  return (
    <span className={styles.art}>
      <Icon name={icon} size="xl" />
    </span>
  );
}

/** The explanation under a centred title. */
export function CenteredText({ children, testId }: { children: ReactNode; testId?: string }) {
  return (
    <p className={styles.text} data-testid={testId}>
      {children}
    </p>
  );
}

/** The buttons under a centred message. */
export function CenteredActions({ children }: { children: ReactNode }) {
  return <div className={styles.actions}>{children}</div>;
}
