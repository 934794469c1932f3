export type * from './markdownTree.ts';
export { hasChildren, writeTree } from './markdownTree.ts';
export {
  getMarkdownParser,
  loadMarkdownParser,
  parseMarkdown,
  type MarkdownParser,
  type ParseMarkdownOptions,
} from './parseMarkdown.ts';
export { INVALID_AST_MESSAGE, MarkdownParseError, MarkdownParserLoadError } from './errors.ts';
export {
  escapeHtml,
  markdownTreeToHtml,
  plainTextToHtml,
  renderMarkdownToHtml,
} from './renderMarkdownToHtml.ts';
export { removeMarkdown, removeMarkdownAndMentions } from './removeMarkdown.ts';
export {
  MENTION_RE,
  mentionLabelText,
  removeMentions,
  TRIGGER_CHAR_TO_TYPE,
  type MentionType,
} from './mentions.ts';
export { CITATION_PREFIX, isSafeLinkTarget, MENTION_PREFIX } from './linkSchemes.ts';
