import type { ComponentPropsWithRef, ReactNode } from 'react';
import { Icon, type IconName } from './icons';
import styles from './ListButton.module.css';

/**
 * A row of a list that does something when pressed: a settings entry, a workspace, a profile, a
 * room. Leading art (an icon name or an avatar), a title, an optional second line and something
 * at the end. `current` marks the row that stands for what is shown or active.
 */
export function ListButton({
  leading,
  title,
  subtitle,
  trailing,
  current,
  className,
  type = 'button',
  ...rest
}: Omit<ComponentPropsWithRef<'button'>, 'title' | 'children'> & {
  leading?: IconName | ReactNode;
  title: ReactNode;
  subtitle?: ReactNode;
  trailing?: ReactNode;
  current?: boolean | 'page' | 'true';
}) {
  const currentValue = current === true ? 'true' : current || undefined;
  return (
    <button
      type={type}
      aria-current={currentValue}
      className={`${styles.row} ${className ?? ''}`}
      {...rest}
    >
      {leading !== undefined && (
        <span className={styles.leading}>
          {typeof leading === 'string' ? <Icon name={leading as IconName} /> : leading}
        </span>
      )}
      <span className={styles.text}>
        <span className={styles.title}>{title}</span>
        {subtitle && <span className={styles.subtitle}>{subtitle}</span>}
      </span>
      {trailing !== undefined && <span className={styles.trailing}>{trailing}</span>}
    </button>
  );
}
