import { memo, useMemo, useRef, useState, type ClipboardEvent } from 'react';
import { CodeBlock } from './blocks/CodeBlock';
import { TableBlock } from './blocks/TableBlock';
import { cleanSelectionFragment } from './clipboard';
import { MarkdownContent } from './markdown/MarkdownContent';
import { SelectionToolbar } from './SelectionToolbar';
import type { CitationNumbering } from './text/citations';
import { MessageTextPreparer } from './text/growingText';
import type { Segment } from './text/splitSegments';
import styles from './MessageTextView.module.css';

export interface MessageTextViewProps {
  /** The text item as stored (Markdown with mentions, citations, math, code and tables). */
  content: string;
  /** Tighter spacing, for previews inside lists and threads. */
  compact?: boolean;
  /** The answer is still being written: markers hidden, diagrams wait, the open block follows. */
  isStreaming?: boolean;
  /** Secondary text: smaller and in the muted colour. */
  muted?: boolean;
  /** Whether the text can be selected (and offers the selection toolbar); default true. */
  selectable?: boolean;
  /** Asks the agent about a selection; offered in the selection toolbar when given. */
  onAsk?: (selectedText: string) => void;
  /** One citation numbering shared by the text items of a message. */
  citationNumbering?: CitationNumbering;
}

/** Segments are made afresh from the whole text on every change; equal ones draw nothing again. */
function sameSegment(a: Segment, b: Segment): boolean {
  if (a === b) return true;
  if (a.type !== b.type || a.content !== b.content) return false;
  if (a.type === 'code' && b.type === 'code')
    return a.language === b.language && a.closed === b.closed;
  if (a.type === 'table' && b.type === 'table') return a.rawContent === b.rawContent;
  return true;
}

const SegmentView = memo(
  function SegmentView({ segment, isStreaming }: { segment: Segment; isStreaming: boolean }) {
    switch (segment.type) {
      case 'markdown':
        return (
          <div className={styles.markdown}>
            <MarkdownContent text={segment.content} />
          </div>
        );
      case 'table':
        return <TableBlock content={segment.content} rawContent={segment.rawContent} />;
      case 'code':
        return (
          <CodeBlock
            code={segment.content}
            language={segment.language}
            streaming={isStreaming && !segment.closed}
            messageStreaming={isStreaming}
          />
        );
    }
  },
  (before, after) =>
    before.isStreaming === after.isStreaming && sameSegment(before.segment, after.segment),
);

/**
 * Message text drawn with its formatting: Markdown, mentions, numbered citations, math, code,
 * diagrams and tables. Cleaning and splitting run again only when the text or the shared
 * numbering changes, and while streaming only over the text after the last finished block;
 * each segment is drawn again only when its own text changes.
 */
export function MessageTextView({
  content,
  compact = false,
  isStreaming = false,
  muted = false,
  selectable = true,
  onAsk,
  citationNumbering,
}: MessageTextViewProps) {
  const root = useRef<HTMLDivElement>(null);
  // While streaming, the finished blocks are prepared once; only the text after them each chunk.
  const [preparer] = useState(() => new MessageTextPreparer());
  const { segments } = useMemo(
    () => preparer.prepare(content, isStreaming, citationNumbering),
    [preparer, content, isStreaming, citationNumbering],
  );
  // The toolbar does not change with the text: the same element is not drawn again per chunk.
  const toolbar = useMemo(
    () => (selectable ? <SelectionToolbar root={root} onAsk={onAsk} /> : null),
    [selectable, onAsk],
  );

  // A copied part of the text leaves style elements and citation numbers behind.
  const onCopy = (event: ClipboardEvent<HTMLDivElement>) => {
    const selection = document.getSelection();
    if (!selection || selection.isCollapsed || selection.rangeCount === 0) return;
    const { plain, html } = cleanSelectionFragment(selection.getRangeAt(0).cloneContents());
    event.clipboardData.setData('text/plain', plain);
    if (html) event.clipboardData.setData('text/html', html);
    event.preventDefault();
  };

  const className = [
    styles.root,
    compact && styles.compact,
    muted && styles.muted,
    selectable ? styles.selectable : styles.unselectable,
  ]
    .filter(Boolean)
    .join(' ');
  return (
    <div
      ref={root}
      className={className}
      onCopy={selectable ? onCopy : undefined}
      data-testid="message-text"
      data-text-streaming={isStreaming || undefined}
    >
      {segments.map((segment, index) => (
        <SegmentView key={`${index}:${segment.type}`} segment={segment} isStreaming={isStreaming} />
      ))}
      {toolbar}
    </div>
  );
}
