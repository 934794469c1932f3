import * as RadixContextMenu from 'radix-ui/context-menu';
import * as RadixDropdownMenu from 'radix-ui/dropdown-menu';
import { createContext, useContext, type ReactElement, type ReactNode } from 'react';
import { Icon, type IconName } from './icons';
import styles from './Menu.module.css';

/** What a surface opened by a button takes: a menu, a popover. */
export interface AnchoredSurfaceProps {
  /** Must pass props and ref to a button (`Button`, `IconButton`). */
  trigger: ReactElement;
  children: ReactNode;
  align?: 'start' | 'center' | 'end';
  side?: 'top' | 'right' | 'bottom' | 'left';
  open?: boolean;
  onOpenChange?: (open: boolean) => void;
  testId?: string;
  /** Accessible name of the surface when its button's name does not say it. */
  label?: string;
}

// Items are written once and work in both kinds of menu; each kind has its own Radix parts.
type MenuKind = 'dropdown' | 'context';
const Kind = createContext<MenuKind>('dropdown');

const parts = {
  dropdown: {
    Item: RadixDropdownMenu.Item,
    Separator: RadixDropdownMenu.Separator,
    Label: RadixDropdownMenu.Label,
    Group: RadixDropdownMenu.Group,
  },
  context: {
    Item: RadixContextMenu.Item,
    Separator: RadixContextMenu.Separator,
    Label: RadixContextMenu.Label,
    Group: RadixContextMenu.Group,
  },
} as const;

/**
 * A menu opened by a button: arrow keys move, Enter or Space chooses, Escape closes and focus
 * returns to the button. `trigger` must pass props and ref to a button (`Button`, `IconButton`).
 */
export function Menu({
  trigger,
  children,
  align = 'start',
  side = 'bottom',
  open,
  onOpenChange,
  testId,
  label,
}: AnchoredSurfaceProps) {
  return (
    <RadixDropdownMenu.Root open={open} onOpenChange={onOpenChange} modal={false}>
      <RadixDropdownMenu.Trigger asChild>{trigger}</RadixDropdownMenu.Trigger>
      <RadixDropdownMenu.Portal>
        <RadixDropdownMenu.Content
          className={styles.surface}
          align={align}
          side={side}
          sideOffset={6}
          collisionPadding={8}
          data-testid={testId}
          aria-label={label}
        >
          <Kind.Provider value="dropdown">{children}</Kind.Provider>
        </RadixDropdownMenu.Content>
      </RadixDropdownMenu.Portal>
    </RadixDropdownMenu.Root>
  );
}

/**
 * A menu opened on the area's right click (or the keyboard's context-menu key) at the pointer.
 * Every action in it must also be reachable another way (a row's "More" button), because touch
 * and many keyboard users never open context menus.
 */
export function ContextMenuArea({
  menu,
  children,
  testId,
}: {
  menu: ReactNode;
  children: ReactElement;
  testId?: string;
}) {
  return (
    <RadixContextMenu.Root modal={false}>
      <RadixContextMenu.Trigger asChild>{children}</RadixContextMenu.Trigger>
      <RadixContextMenu.Portal>
        <RadixContextMenu.Content
          className={styles.surface}
          collisionPadding={8}
          data-testid={testId}
        >
          <Kind.Provider value="context">{menu}</Kind.Provider>
        </RadixContextMenu.Content>
      </RadixContextMenu.Portal>
    </RadixContextMenu.Root>
  );
}

export function MenuItem({
  icon,
  onSelect,
  disabled,
  tone = 'default',
  testId,
  trailing,
  current,
  children,
}: {
  icon?: IconName;
  onSelect?: () => void;
  disabled?: boolean;
  tone?: 'default' | 'danger';
  testId?: string;
  /** Something at the end of the row: a shortcut, a state ("Blocked"), a check mark. */
  trailing?: ReactNode;
  /** Marks the item that stands for what is current (the active workspace). */
  current?: boolean;
  children: ReactNode;
}) {
  const { Item } = parts[useContext(Kind)];
  return (
    <Item
      className={`${styles.item} ${tone === 'danger' ? styles.danger : ''}`}
      disabled={disabled}
      onSelect={onSelect}
      data-testid={testId}
      aria-current={current || undefined}
    >
      {icon && <Icon name={icon} />}
      <span className={styles.itemText}>{children}</span>
      {trailing !== undefined && <span className={styles.trailing}>{trailing}</span>}
      {current && <Icon name="check" />}
    </Item>
  );
}

export function MenuSeparator() {
  const { Separator } = parts[useContext(Kind)];
  return <Separator className={styles.separator} />;
}

/** A heading over a group of items; not focusable. */
export function MenuLabel({ children }: { children: ReactNode }) {
  const { Label } = parts[useContext(Kind)];
  return <Label className={styles.label}>{children}</Label>;
}

export function MenuGroup({ children }: { children: ReactNode }) {
  const { Group } = parts[useContext(Kind)];
  return <Group>{children}</Group>;
}
