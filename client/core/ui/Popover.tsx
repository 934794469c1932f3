import * as RadixPopover from 'radix-ui/popover';
import type { AnchoredSurfaceProps } from './Menu';
import styles from './Menu.module.css';

/**
 * A panel of free content next to its button (a profile card, a picker, a short form). Unlike a
 * menu it holds any controls; Tab moves through them, Escape and an outside click close it and
 * focus returns to the button.
 */
export function Popover({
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
    <RadixPopover.Root open={open} onOpenChange={onOpenChange}>
      <RadixPopover.Trigger asChild>{trigger}</RadixPopover.Trigger>
      <RadixPopover.Portal>
        <RadixPopover.Content
          className={`${styles.surface} ${styles.popover}`}
          align={align}
          side={side}
          sideOffset={6}
          collisionPadding={8}
          data-testid={testId}
          aria-label={label}
        >
          {children}
        </RadixPopover.Content>
      </RadixPopover.Portal>
    </RadixPopover.Root>
  );
}
