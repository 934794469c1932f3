import * as RadixTooltip from 'radix-ui/tooltip';
import {
  createContext,
  useContext,
  type ComponentPropsWithRef,
  type ReactElement,
  type ReactNode,
} from 'react';
import styles from './Tooltip.module.css';

// Hover long enough to mean it; once one tooltip shows, its neighbours show at once.
const TOOLTIP_DELAY_MS = 500;
const TOOLTIP_SKIP_DELAY_MS = 300;

const ProviderPresent = createContext(false);

/** Shares one hover delay among all tooltips below it; the overlay host mounts it app-wide. */
export function TooltipProvider({ children }: { children: ReactNode }) {
  return (
    <RadixTooltip.Provider
      delayDuration={TOOLTIP_DELAY_MS}
      skipDelayDuration={TOOLTIP_SKIP_DELAY_MS}
    >
      <ProviderPresent.Provider value>{children}</ProviderPresent.Provider>
    </RadixTooltip.Provider>
  );
}

/**
 * A short label shown on hover and on keyboard focus of its only child, which must be a focusable
 * element that passes props and ref through (a button, a link, `IconButton`'s button). Props
 * given to the tooltip itself reach that child, so it can be the trigger of a menu or popover.
 */
export function Tooltip({
  label,
  side = 'bottom',
  children,
  ...triggerProps
}: Omit<ComponentPropsWithRef<'button'>, 'children'> & {
  label: string;
  side?: 'top' | 'right' | 'bottom' | 'left';
  children: ReactElement;
}) {
  const tooltip = (
    <RadixTooltip.Root>
      <RadixTooltip.Trigger asChild {...triggerProps}>
        {children}
      </RadixTooltip.Trigger>
      <RadixTooltip.Portal>
        <RadixTooltip.Content className={styles.content} side={side} sideOffset={6}>
          {label}
        </RadixTooltip.Content>
      </RadixTooltip.Portal>
    </RadixTooltip.Root>
  );
  // Screens drawn on their own (tests, the root error view) have no app-wide provider.
  return useContext(ProviderPresent) ? tooltip : <TooltipProvider>{tooltip}</TooltipProvider>;
}
