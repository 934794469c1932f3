import { lazy, Suspense, useState } from 'react';
import { useTranslation } from '../../core/i18n/useTranslation';
import { IconButton, Popover, Spinner } from '../../core/ui';
import type { MessageRecord } from '../messages/messageRecord';
import {
  hasReacted,
  quickReactions,
  reactionCount,
  rememberEmoji,
  sortedReactions,
} from './reactions';
import styles from './MessageActions.module.css';

// The full picker is large; it loads the first time someone asks for it.
const EmojiPicker = lazy(() => import('./EmojiPicker'));

function browserStorage(): Storage | undefined {
  try {
    return globalThis.localStorage;
  } catch {
    return undefined;
  }
}

/** One chip per emoji with its count, marked when the user reacted; pressing toggles. */
export function ReactionChips({
  record,
  currentUserId,
  onToggle,
}: {
  record: MessageRecord;
  currentUserId?: string;
  onToggle(emoji: string): void;
}) {
  const { t } = useTranslation('messages');
  const entries = sortedReactions(record.reactions);
  if (entries.length === 0 || record.isDeleted) return null;
  return (
    <div className={styles.chips} data-testid="reaction-chips">
      {entries.map(([emoji, entry]) => {
        const mine = hasReacted(record.reactions, emoji, currentUserId);
        return (
          <button
            key={emoji}
            type="button"
            className={`${styles.chip} ${mine ? styles.chipMine : ''}`}
            aria-pressed={mine}
            data-testid="reaction-chip"
            data-emoji={emoji}
            onClick={() => onToggle(emoji)}
          >
            <span>{emoji}</span>
            <span>{reactionCount(entry)}</span>
          </button>
        );
      })}
      <ReactionPicker
        record={record}
        currentUserId={currentUserId}
        onChoose={onToggle}
        trigger={<IconButton icon="smile" size="sm" label={t('actions.addReaction')} />}
      />
    </div>
  );
}

/** The quick bar of seven emojis and "+" for the full picker, in a pop-up. */
export function ReactionPicker({
  record,
  currentUserId,
  onChoose,
  trigger,
  onOpenChange,
}: {
  record: MessageRecord;
  currentUserId?: string;
  onChoose(emoji: string): void;
  trigger: React.ReactElement;
  onOpenChange?(open: boolean): void;
}) {
  const { t } = useTranslation('messages');
  const [open, setOpen] = useState(false);
  const [full, setFull] = useState(false);
  const change = (next: boolean) => {
    setOpen(next);
    if (!next) setFull(false);
    onOpenChange?.(next);
  };
  const choose = (emoji: string) => {
    const storage = browserStorage();
    if (storage) rememberEmoji(storage, emoji);
    change(false);
    onChoose(emoji);
  };
  return (
    <Popover
      trigger={trigger}
      open={open}
      onOpenChange={change}
      label={t('actions.addReaction')}
      testId="reaction-picker"
    >
      {full ? (
        <Suspense fallback={<Spinner />}>
          <EmojiPicker onSelect={choose} />
        </Suspense>
      ) : (
        <div className={styles.quick}>
          {quickReactions(browserStorage()).map((emoji) => {
            const mine = hasReacted(record.reactions, emoji, currentUserId);
            return (
              <button
                key={emoji}
                type="button"
                className={`${styles.quickEmoji} ${mine ? styles.quickMine : ''}`}
                aria-pressed={mine}
                aria-label={emoji}
                data-testid="quick-reaction"
                onClick={() => choose(emoji)}
              >
                {emoji}
              </button>
            );
          })}
          <IconButton
            icon="plus"
            size="sm"
            label={t('actions.moreEmojis')}
            onClick={() => setFull(true)}
          />
        </div>
      )}
    </Popover>
  );
}
