import * as RadixAvatar from 'radix-ui/avatar';
import { Icon, type ICON_SIZE, type IconName } from './icons';
import styles from './Avatar.module.css';

export type AvatarSize = 'xs' | 'sm' | 'md' | 'lg';

/**
 * The letters drawn for a person without a picture: the first letter of a one-word name, else
 * the first letters of the first and last words, upper-cased. Without a name, the first letter
 * of the e-mail address.
 */
export function initialsOf(name: string | undefined, email?: string): string {
  const words = (name ?? '').trim().split(/\s+/).filter(Boolean);
  const first = (word: string) => Array.from(word)[0] ?? '';
  if (words.length === 1) return first(words[0]!).toUpperCase();
  if (words.length > 1) return (first(words[0]!) + first(words[words.length - 1]!)).toUpperCase();
  const fromEmail = first((email ?? '').trim());
  return fromEmail ? fromEmail.toUpperCase() : '?';
}

const MARK_ICON_SIZE: Record<AvatarSize, keyof typeof ICON_SIZE> = {
  xs: 'sm',
  sm: 'md',
  md: 'lg',
  lg: 'xl',
};

/**
 * A person's picture in a circle, or their initials while the picture loads, when it fails or
 * when there is none. Decorative by default (the name is written next to it); give `label` when
 * the avatar stands alone. `mark` draws an icon on the accent colour instead, for authors that
 * are not people (the agent): it shows at once, with nothing to load.
 */
export function Avatar({
  name,
  email,
  picture,
  size = 'md',
  label,
  mark,
}: {
  name: string | undefined;
  email?: string;
  picture?: string | null;
  size?: AvatarSize;
  label?: string;
  mark?: IconName;
}) {
  if (mark) {
    return (
      <span
        className={`${styles.avatar} ${styles.mark} ${styles[size]}`}
        data-testid="avatar"
        data-mark={mark}
        {...(label ? { role: 'img', 'aria-label': label } : { 'aria-hidden': true })}
      >
        <Icon name={mark} size={MARK_ICON_SIZE[size]} />
      </span>
    );
  }
  return (
    <RadixAvatar.Root
      className={`${styles.avatar} ${styles[size]}`}
      data-testid="avatar"
      {...(label ? { role: 'img', 'aria-label': label } : { 'aria-hidden': true })}
    >
      {picture && <RadixAvatar.Image className={styles.image} src={picture} alt="" />}
      <RadixAvatar.Fallback delayMs={picture ? 300 : 0}>
        {initialsOf(name, email)}
      </RadixAvatar.Fallback>
    </RadixAvatar.Root>
  );
}
