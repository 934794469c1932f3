import { memo, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { collectCitationNumbering, type CitationNumbering } from '../../content/rendering';
import { useTranslation } from '../../core/i18n/useTranslation';
import { Icon } from '../../core/ui';
import type { ContentPart } from '../messages/messageRecord';
import {
  COMPACT_SUBTYPES,
  layoutBody,
  type BodyLayout,
  type BodySegment,
  type BodyStep,
} from './bodySegments';
import { firstExternalLink } from './linkPreview';
import { LinkPreview } from './LinkPreview';
import { MessageAttachments } from './MessageAttachments';
import { MessageTextBlock } from './MessageTextBlock';
import { OutputBox } from './OutputBox';
import { PendingDots } from './PendingDots';
import { QuestionCard } from './QuestionCard';
import styles from './MessageBody.module.css';

interface SegmentContext {
  streaming: boolean;
  lastKey: number | undefined;
  triggeringMessageId?: string | null;
  onAnswer(triggeringMessageId: string, answer: string): void;
  citationNumbering?: CitationNumbering;
}

const isFormattedText = (segment: BodySegment) =>
  segment.kind === 'text' && !(segment.msgType && COMPACT_SUBTYPES.has(segment.msgType));

/** The formatted texts of a body in the order they are drawn. */
function formattedTexts(layout: BodyLayout): string[] {
  const all = [
    ...layout.before,
    ...layout.steps.flatMap((step) => [...step.items, ...step.between]),
    ...layout.after,
  ];
  return all.filter(isFormattedText).map((segment) => (segment as { text: string }).text);
}

function sameNumbering(a: CitationNumbering | undefined, b: CitationNumbering | undefined) {
  if (a === b) return true;
  if (!a || !b || a.size !== b.size) return false;
  for (const [url, number] of a) if (b.get(url) !== number) return false;
  return true;
}

/** The first of equal numberings, so that equal numbers keep one identity. */
class KeptNumbering {
  private numbering: CitationNumbering | undefined;

  keep(next: CitationNumbering | undefined): CitationNumbering | undefined {
    if (!sameNumbering(this.numbering, next)) this.numbering = next;
    return this.numbering;
  }
}

/**
 * Citations are numbered once across the texts of a message, so "[2]" in a later text is the
 * same source as "[2]" in an earlier one. The map keeps its identity while its numbers stay the
 * same: a new map would prepare every text of a streaming answer again on each chunk.
 */
function useSharedNumbering(layout: BodyLayout, streaming: boolean): CitationNumbering | undefined {
  const next = useMemo(() => {
    const texts = formattedTexts(layout);
    return texts.length > 1 ? collectCitationNumbering(texts, streaming) : undefined;
  }, [layout, streaming]);
  const [kept] = useState(() => new KeptNumbering());
  return useMemo(() => kept.keep(next), [kept, next]);
}

function Segment({ segment, context }: { segment: BodySegment; context: SegmentContext }) {
  switch (segment.kind) {
    case 'code':
      return (
        <MessageTextBlock
          kind="code"
          text={segment.code}
          language={segment.language}
          streaming={context.streaming && segment.key === context.lastKey}
        />
      );
    case 'result':
      return <OutputBox outcome={segment.outcome} output={segment.output} />;
    case 'question':
      return (
        <QuestionCard
          text={segment.text}
          questionId={segment.questionId}
          options={segment.options}
          fields={segment.fields}
          triggeringMessageId={context.triggeringMessageId}
          streaming={context.streaming}
          onAnswer={context.onAnswer}
        />
      );
    case 'text':
      if (segment.msgType && COMPACT_SUBTYPES.has(segment.msgType)) {
        return (
          <div className={styles.compact} data-subtype={segment.msgType}>
            {segment.text}
          </div>
        );
      }
      return (
        <MessageTextBlock
          text={segment.text}
          streaming={context.streaming}
          citationNumbering={context.citationNumbering}
        />
      );
  }
}

function Segments({ list, context }: { list: readonly BodySegment[]; context: SegmentContext }) {
  return list.map((segment) => <Segment key={segment.key} segment={segment} context={context} />);
}

/** Keeps a scroll area at its end while `follow` holds and its content grows. */
function useFollowEnd(follow: boolean, content: unknown) {
  const ref = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const element = ref.current;
    if (follow && element) element.scrollTop = element.scrollHeight;
  }, [follow, content]);
  return ref;
}

function StepBlock({ step, context }: { step: BodyStep; context: SegmentContext }) {
  const { t } = useTranslation('chats');
  // Open while the agent works on it, closed once done; the user's choice inverts that.
  const [toggled, setToggled] = useState(false);
  const expanded = !step.complete !== toggled;
  const follow = !step.complete && context.streaming;
  const scroller = useFollowEnd(follow && expanded, step.items);
  return (
    <>
      <div className={styles.step} data-testid="step" data-complete={step.complete}>
        <button
          type="button"
          className={styles.stepHeader}
          aria-expanded={expanded}
          onClick={() => setToggled((value) => !value)}
        >
          <Icon name={expanded ? 'chevron-down' : 'chevron-right'} size="sm" />
          <span className={styles.stepSummary}>{step.summary || t('steps.working')}</span>
          {step.complete && (
            <span className={styles.stepDone}>
              <Icon name="check" size="sm" />
              {t('steps.done')}
            </span>
          )}
        </button>
        {expanded && step.items.length > 0 && (
          <div className={styles.stepItems} ref={scroller}>
            <Segments list={step.items} context={context} />
          </div>
        )}
      </div>
      <Segments list={step.between} context={context} />
    </>
  );
}

export interface MessageBodyProps {
  content: readonly ContentPart[];
  /** The agent is still writing this record. */
  streaming: boolean;
  triggeringMessageId?: string | null;
  onAnswer(triggeringMessageId: string, answer: string): void;
}

/**
 * A message's body: its text in segments (formatted text, code, program output, questions),
 * grouped into the agent's steps when it reports them, then its attachments and a card for its
 * first outside link.
 */
export const MessageBody = memo(function MessageBody({
  content,
  streaming,
  triggeringMessageId,
  onAnswer,
}: MessageBodyProps) {
  const layout = useMemo(() => layoutBody(content), [content]);
  const link = useMemo(
    () => (streaming ? undefined : firstExternalLink(content)),
    [content, streaming],
  );
  const citationNumbering = useSharedNumbering(layout, streaming);
  const context: SegmentContext = {
    streaming,
    lastKey: layout.lastKey,
    triggeringMessageId,
    onAnswer,
    citationNumbering,
  };
  const lastPart = content.at(-1);
  // While streaming, dots say more is coming: after the last step, or when the newest part is
  // finished (or nothing has come yet) and the next has not started.
  const waiting =
    streaming && (layout.steps.length > 0 || !lastPart || lastPart.isComplete === true);
  return (
    <div className={styles.body} data-testid="message-body">
      <Segments list={layout.before} context={context} />
      {layout.steps.map((step) => (
        <StepBlock key={step.key} step={step} context={context} />
      ))}
      <Segments list={layout.after} context={context} />
      {waiting && <PendingDots tone="pending" />}
      {layout.mediaBlock.length > 0 && <MessageAttachments parts={layout.mediaBlock} />}
      {link && <LinkPreview url={link} />}
    </div>
  );
});
