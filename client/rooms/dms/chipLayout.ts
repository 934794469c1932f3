/** Room kept for the "To:" label. */
const LABEL_WIDTH = 40;
/** Room kept for the text field after the chips. */
const FIELD_WIDTH = 80;
/** Room kept for the "and N more" button whenever chips are hidden. */
const MORE_WIDTH = 100;
const CHIP_BASE_WIDTH = 40;
const CHIP_CHAR_WIDTH = 7;
const CHIP_GAP = 4;

export function estimateChipWidth(name: string): number {
  return CHIP_BASE_WIDTH + CHIP_CHAR_WIDTH * name.length + CHIP_GAP;
}

/**
 * How many chips, counted from the end, fit on the one line of the selector. The last chip is
 * always shown; the ones before it are added while they (and the "more" button, when some stay
 * hidden) fit. Answers the index of the first visible chip: chips before it are hidden.
 */
export function firstVisibleChip(names: readonly string[], selectorWidth: number): number {
  if (names.length === 0) return 0;
  const room = selectorWidth - LABEL_WIDTH - FIELD_WIDTH;
  const last = names.length - 1;
  let used = estimateChipWidth(names[last]!);
  if (last > 0 && used + MORE_WIDTH > room) return last;
  let first = last;
  while (first > 0) {
    const next = estimateChipWidth(names[first - 1]!);
    const moreNeeded = first - 1 > 0 ? MORE_WIDTH : 0;
    if (used + next + moreNeeded > room) break;
    used += next;
    first -= 1;
  }
  return first;
}
