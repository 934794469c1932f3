import * as RadixTabs from 'radix-ui/tabs';
import type { ReactNode } from 'react';
import { Icon, type IconName } from './icons';
import styles from './Tabs.module.css';

export interface TabItem<V extends string> {
  value: V;
  label: string;
  icon?: IconName;
  testId?: string;
}

/**
 * Tabs over one panel: arrow keys move between tabs and choose them. The
 * value is the caller's (often kept in the address), so `onChange` must store it. Only the
 * chosen tab's content is drawn; `children` renders it.
 */
export function Tabs<V extends string>({
  value,
  onChange,
  items,
  label,
  children,
}: {
  value: V;
  onChange: (value: V) => void;
  items: readonly TabItem<V>[];
  /** The accessible name of the tab list. */
  label: string;
  children: ReactNode;
}) {
  return (
    <RadixTabs.Root
      value={value}
      onValueChange={(next) => onChange(next as V)}
      className={styles.root}
    >
      <RadixTabs.List className={styles.list} aria-label={label}>
        {items.map((item) => (
          <RadixTabs.Trigger
            key={item.value}
            value={item.value}
            className={styles.trigger}
            data-testid={item.testId}
            // Assistive technology may press a tab with a click alone, without the mouse-down
            // the primitive listens for.
            onClick={() => item.value !== value && onChange(item.value)}
          >
            {item.icon && <Icon name={item.icon} />}
            {item.label}
          </RadixTabs.Trigger>
        ))}
      </RadixTabs.List>
      {/* Every tab names a panel, so each has one; only the chosen one is drawn. */}
      {items.map((item) => (
        <RadixTabs.Content key={item.value} value={item.value} className={styles.panel}>
          {children}
        </RadixTabs.Content>
      ))}
    </RadixTabs.Root>
  );
}
