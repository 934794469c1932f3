import { memo } from 'react';
import { CodeBlock, MessageTextView, type CitationNumbering } from '../../content/rendering';

export interface MessageTextBlockProps {
  /** Message text (Markdown with mention markup), or the code of a code block. */
  text: string;
  kind?: 'text' | 'code';
  /** Code: the language named by the agent. */
  language?: string;
  /** The text is still being streamed in. */
  streaming?: boolean;
  /** One numbering for the citations of all text items of the message. */
  citationNumbering?: CitationNumbering;
}

/**
 * The one place message text is drawn: formatted text (Markdown, mentions, citations, math,
 * tables, code and diagrams), or a code part of an agent answer as a highlighted code block.
 */
export const MessageTextBlock = memo(function MessageTextBlock({
  text,
  kind = 'text',
  language,
  streaming = false,
  citationNumbering,
}: MessageTextBlockProps) {
  if (kind === 'code') {
    return <CodeBlock code={text} language={language ?? ''} streaming={streaming} />;
  }
  return (
    <MessageTextView content={text} isStreaming={streaming} citationNumbering={citationNumbering} />
  );
});
