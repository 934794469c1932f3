/**
 * Mentions as stored in message text: "{" + trigger + "}" + "[" + label + "](" + target + ")".
 * The trigger says what is mentioned; the target is a user id, a file path or a connector id and
 * may hold one level of balanced parentheses. Brackets in a label are escaped with a backslash
 * (an unescaped "[" ends the match, which also keeps a scan over crafted text linear).
 */

export type MentionType = 'user' | 'file' | 'connector';

export const TRIGGER_CHAR_TO_TYPE: Readonly<Record<string, MentionType>> = {
  '@': 'user',
  '+': 'file',
  '/': 'connector',
};

/**
 * Every mention in a text. Global: use it with `replace`, `replaceAll` or `matchAll` (which do
 * not carry state between calls), not with `exec` loops shared between callers.
 * Groups: 1 trigger, 2 label (escapes still in), 3 target.
 */
export const MENTION_RE = /\{([@+/])\}\[((?:\\.|[^[\]\\\n])*)\]\(((?:[^()\n]|\([^()\n]*\))*)\)/g;

const ESCAPED_PUNCTUATION = /\\([!-/:-@[-`{-~])/g;

/** A label as it reads: backslash escapes resolved ("Ann \[PM\]" reads "Ann [PM]"). */
export function mentionLabelText(label: string): string {
  return label.replace(ESCAPED_PUNCTUATION, '$1');
}

/** Each mention becomes its trigger followed by its label: a person mention of Ann reads "@Ann". */
export function removeMentions(text: string): string {
  return text.replace(
    MENTION_RE,
    (_match, trigger: string, label: string) => trigger + mentionLabelText(label),
  );
}
