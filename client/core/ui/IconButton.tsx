import type { ComponentPropsWithRef, ReactNode } from 'react';
import { buttonClassName, type ButtonSize, type ButtonVariant } from './Button';
import { Icon, type IconName } from './icons';
import { Tooltip } from './Tooltip';

type IconButtonProps = Omit<ComponentPropsWithRef<'button'>, 'children'> & {
  icon: IconName;
  /** The button's accessible name, also shown as its tooltip. */
  label: string;
  variant?: ButtonVariant;
  size?: ButtonSize;
  /** Where the tooltip appears; `false` leaves it out (the label is shown next to the button). */
  tooltip?: 'top' | 'right' | 'bottom' | 'left' | false;
  children?: ReactNode;
};

/** A button that shows only an icon; its label is its accessible name and its tooltip. */
export function IconButton({
  icon,
  label,
  variant = 'ghost',
  size = 'md',
  tooltip = 'bottom',
  className,
  type = 'button',
  children,
  ...rest
}: IconButtonProps) {
  const button = (
    <button
      type={type}
      aria-label={label}
      className={buttonClassName({ variant, size, iconOnly: true, className })}
      {...rest}
    >
      <Icon name={icon} size={size === 'sm' ? 'sm' : size === 'lg' ? 'lg' : 'md'} />
      {children}
    </button>
  );
  if (tooltip === false) return button;
  return (
    <Tooltip label={label} side={tooltip}>
      {button}
    </Tooltip>
  );
}
