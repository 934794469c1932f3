/** New messages are followed while the reader is within this share of the viewport of the end. */
export const AUTO_SCROLL_THRESHOLD_RATIO = 0.1;

/** How close to the end (in pixels) a reader of a viewport this high counts as at the end. */
export function autoScrollThreshold(viewportHeight: number): number {
  return Math.max(viewportHeight * AUTO_SCROLL_THRESHOLD_RATIO, 4);
}

/** Rows are drawn this far beyond the viewport on both sides. */
export const LIST_OVERSCAN_PX = 600;

/** After a page arrives the list counts as loading a little longer, while its rows settle. */
export const PAGE_SETTLE_MS = 100;

/** The list is held at its end while its first content settles (images, fonts), this long. */
export const STICK_TO_END_MS = 1000;

/** The cover over a new list stays this long after its first layout, then fades. */
export const COVER_HOLD_MS = 200;

/** The cover never stays longer than this, whatever the list reports. */
export const COVER_MAX_MS = 1500;

/** The animated scroll to a thread's root is followed by a jump to the very top after this. */
export const SCROLL_TO_TOP_JUMP_MS = 350;

/** The widest share of the list a message may take. */
export const MESSAGE_ITEM_MAX_WIDTH_RATIO = 0.75;

/** The widest a media preview may be in a list of the given width. */
export function mediaMaxWidth(listWidth: number): number {
  return Math.max(Math.floor((listWidth - 24) * MESSAGE_ITEM_MAX_WIDTH_RATIO - 36), 0);
}

/** "Scroll To Bottom" shows once more than half a window's height lies below the viewport. */
export function scrollButtonVisible(pixelsBelow: number, windowHeight: number): boolean {
  return pixelsBelow > windowHeight / 2;
}

/**
 * The list's first item index after its items changed, so that the items in view keep their
 * place: lower by the number of items put in front, higher by the number taken from the front.
 */
export function nextFirstItemIndex(
  previous: readonly string[],
  next: readonly string[],
  firstIndex: number,
): number {
  if (previous.length === 0 || next.length === 0) return firstIndex;
  const added = next.indexOf(previous[0]!);
  if (added > 0) return firstIndex - added;
  if (added === 0) return firstIndex;
  const removed = previous.indexOf(next[0]!);
  return removed > 0 ? firstIndex + removed : firstIndex;
}

/** Performance mark set when a conversation view's first rows are drawn. */
export const FIRST_ROWS_MARK = 'conversation:first-rows';
