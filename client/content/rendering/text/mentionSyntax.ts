// Stand-in until the Markdown core lands with the same exports.
export type MentionType = 'user' | 'file' | 'connector';
export const TRIGGER_CHAR_TO_TYPE: Readonly<Record<string, MentionType>> = {
  '@': 'user',
  '+': 'file',
  '/': 'connector',
};
export const MENTION_RE = /\{([@+/])\}\[((?:\\.|[^[\]\\\n])*)\]\(((?:[^()\n]|\([^()\n]*\))*)\)/g;
export const MENTION_PREFIX = 'mention://';
