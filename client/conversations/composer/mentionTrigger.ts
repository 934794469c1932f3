import { type EMentionTriggerSymbol, ESpecialMention } from './mentionMarkup';

/** A keyword may hold a first and last name with a middle one, no more. */
export const MAX_KEYWORD_SPACES = 2;

export interface ActiveTrigger {
  trigger: EMentionTriggerSymbol;
  /** What follows the symbol up to the caret. */
  keyword: string;
  /** Offset of the symbol in the text given. */
  start: number;
}

function isBlank(ch: string | undefined): boolean {
  return ch === undefined || /\s/.test(ch);
}

/**
 * The trigger keyword the caret is in: a symbol at the start or after white space, then up to
 * the caret at most two spaces and no line break. Of several candidates the last symbol wins,
 * so "@ann +rep" offers files. `text` is the plain text before the caret.
 */
export function findActiveTrigger(
  text: string,
  enabled: ReadonlySet<EMentionTriggerSymbol>,
): ActiveTrigger | null {
  let spaces = 0;
  for (let i = text.length - 1; i >= 0; i -= 1) {
    const ch = text[i];
    if (ch === '\n' || ch === '\r') return null;
    if (enabled.has(ch as EMentionTriggerSymbol) && isBlank(text[i - 1])) {
      return { trigger: ch as EMentionTriggerSymbol, keyword: text.slice(i + 1), start: i };
    }
    if (ch === ' ') {
      spaces += 1;
      if (spaces > MAX_KEYWORD_SPACES) return null;
    }
  }
  return null;
}

/** The special mentions offered for a keyword: those whose word starts with it. */
export function specialMentionsFor(keyword: string): ESpecialMention[] {
  const lower = keyword.toLowerCase();
  return [ESpecialMention.Here, ESpecialMention.All].filter((word) => word.startsWith(lower));
}
