// Rich message content: the message-text view and what its host and neighbours use.
export { MessageTextView, type MessageTextViewProps } from './MessageTextView';
export { CodeBlock, type CodeBlockProps } from './blocks/CodeBlock';
export {
  MessageContentProvider,
  useMessageContentHost,
  type MessageContentHost,
} from './messageContentContext';
export {
  copyMessageText,
  messageClipboardText,
  writeClipboard,
  type ClipboardText,
} from './clipboard';
export {
  handleMarkdownLink,
  type FilesPanelTarget,
  type MarkdownLinkContext,
} from './links/handleMarkdownLink';
export { cleanseMessage } from './text/cleanseMessage';
export { repairFences } from './text/repairFences';
export { splitSegments, type Segment, type SegmentType } from './text/splitSegments';
export { preprocessMarkdown } from './text/preprocessMarkdown';
export {
  collectCitationNumbering,
  prepareMessageText,
  type PreparedMessageText,
} from './text/prepareMessageText';
export {
  CITATION_LINK_HOST,
  CITATION_LINK_QUERY_KEY,
  CITATION_PREFIX,
  CITATION_URL_PARAM,
  isCitationUrl,
  type CitationNumbering,
} from './text/citations';
export { mentionUrl, parseMentionUrl } from './text/mentionLinks';
export { MENTION_PREFIX, MENTION_RE, TRIGGER_CHAR_TO_TYPE } from '../markdown';
export { markdownTableToTsv, tsvToCsv, tsvToMarkdown } from './tables/tableConversions';
export { MarkdownParserContext, type MarkdownParserSource } from './markdown/parserSource';
