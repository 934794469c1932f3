import { isSameDay } from '../../core/i18n/dateFormatting';
import { EMessageRole, type MessageRecord } from '../messages/messageRecord';
import { isReplyRoot } from '../messages/messagePlacement';

/** Two messages of one author at most this far apart are drawn as one block. */
export const GROUPING_WINDOW_MS = 60_000;

/** What the list draws around and in place of parts of one item. */
export interface ItemDecoration {
  /** A date pill above the item (its day differs from the item before). */
  dateSeparator: boolean;
  /** The "New" line above the item: the first message newer than the read mark. */
  unreadDivider: boolean;
  /** Drawn without avatar, name and time: it continues the author's previous message. */
  grouped: boolean;
  /**
   * The agent's stored answer directly under the room-level message it answers: a line joins
   * them, and the answer carries the thread's reply summary ("answer"; the root, "root", shows
   * none).
   */
  inlineAnswer?: 'root' | 'answer';
}

export interface DecorationContext {
  /** The read mark captured when the view opened; null or undefined when there is none. */
  initialLastReadId: string | null | undefined;
  /** Older pages exist above the first item. */
  hasOlder: boolean;
  /** A room view of a room that uses threads (not a thread view, not a room without threads). */
  roomWithThreads: boolean;
}

type Item = Pick<
  MessageRecord,
  'id' | 'role' | 'userId' | 'timestamp' | 'threadRootId' | 'isEphemeral'
>;

function timeOf(item: Item): number {
  const ms = Date.parse(item.timestamp);
  return Number.isNaN(ms) ? Number.NaN : ms;
}

function continuesAuthor(previous: Item, item: Item): boolean {
  if (previous.role !== EMessageRole.User || item.role !== EMessageRole.User) return false;
  if (!item.userId || previous.userId !== item.userId) return false;
  const gap = timeOf(item) - timeOf(previous);
  return gap >= 0 && gap <= GROUPING_WINDOW_MS && isSameDay(previous.timestamp, item.timestamp);
}

function answersRoot(root: Item, next: Item | undefined): boolean {
  return (
    next !== undefined &&
    next.role === EMessageRole.Assistant &&
    next.isEphemeral !== true &&
    isReplyRoot(root) &&
    next.threadRootId === root.id
  );
}

/**
 * Separators, the unread line, grouping and inline answers for the items of one list, oldest
 * first. The thread root drawn above a thread's list is not one of the items.
 */
export function decorateItems(
  items: readonly Item[],
  context: DecorationContext,
): ItemDecoration[] {
  const lastRead = context.initialLastReadId || undefined;
  const decorations: ItemDecoration[] = [];
  let previousAnsweredRoot = false;
  items.forEach((item, index) => {
    const previous = index > 0 ? items[index - 1] : undefined;
    const dateSeparator = !previous || !isSameDay(previous.timestamp, item.timestamp);
    // When every loaded item is newer than the mark and older pages exist, the first unread item
    // lies further up; the line goes above the first loaded item so the user still sees it.
    const unreadDivider =
      lastRead !== undefined &&
      item.id > lastRead &&
      (previous ? previous.id <= lastRead : context.hasOlder);
    const grouped =
      previous !== undefined && !dateSeparator && !unreadDivider && continuesAuthor(previous, item);
    const decoration: ItemDecoration = { dateSeparator, unreadDivider, grouped };
    if (context.roomWithThreads) {
      if (previousAnsweredRoot) decoration.inlineAnswer = 'answer';
      else if (answersRoot(item, items[index + 1])) decoration.inlineAnswer = 'root';
    }
    previousAnsweredRoot = decoration.inlineAnswer === 'root';
    decorations.push(decoration);
  });
  return decorations;
}

/** Long bodies are clamped once more than one person writes in the shown list. */
export function hasSeveralAuthors(items: readonly Item[]): boolean {
  let first: string | undefined;
  for (const item of items) {
    if (item.role !== EMessageRole.User || !item.userId) continue;
    if (first === undefined) first = item.userId;
    else if (item.userId !== first) return true;
  }
  return false;
}
