import { memo } from 'react';
import styles from './MessageTextBlock.module.css';
import { mentionsAsText } from './plainText';

// Markers the agent leaves in text it is still writing; the stored answer has none.
const STREAMING_MARKER =
  /\[src_(?:[0-9a-f]{16}|\d+(?:\.\d+){2,})(?:\s*,\s*src_(?:[0-9a-f]{16}|\d+(?:\.\d+){2,}))*\]/g;

export function plainMessageText(text: string, streaming: boolean): string {
  const visible = streaming ? text.replace(STREAMING_MARKER, '') : text;
  return mentionsAsText(visible);
}

export interface MessageTextBlockProps {
  /** Message text (Markdown with mention markup), or the code of a code block. */
  text: string;
  kind?: 'text' | 'code';
  /** Code: the language named by the agent. */
  language?: string;
  /** The text is still being streamed in. */
  streaming?: boolean;
}

/**
 * The one place message text is drawn. For now it shows the text as written (mentions read as
 * "@Name"), and code in a monospaced block; the formatted renderer takes its place here.
 */
export const MessageTextBlock = memo(function MessageTextBlock({
  text,
  kind = 'text',
  language,
  streaming = false,
}: MessageTextBlockProps) {
  if (kind === 'code') {
    return (
      <pre className={styles.code} data-language={language || undefined} data-testid="code-block">
        <code>{text}</code>
      </pre>
    );
  }
  return (
    <div className={styles.text} data-testid="message-text">
      {plainMessageText(text, streaming)}
    </div>
  );
});
