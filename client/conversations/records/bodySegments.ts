import {
  EMessageType,
  ETextSubtype,
  type ContentPart,
  type QuestionField,
  type QuestionOption,
} from '../messages/messageRecord';

/** A part of the body that is drawn as text, code, an output box or a question. */
export interface TextBlockPart {
  part: ContentPart;
  /** Position of the part in the record's content. */
  blockIndex: number;
}

export interface BodyBlocks {
  textBlock: TextBlockPart[];
  /** Media and file parts, drawn as previews. */
  mediaBlock: ContentPart[];
}

function nonEmpty(value: unknown): boolean {
  return typeof value === 'string' && value !== '';
}

/**
 * What a part shows. Code and code results streamed by the agent carry their code and output
 * but no text; they count by what they hold, or a streamed program would never be seen.
 */
function shownText(part: ContentPart): string {
  if (nonEmpty(part.text)) return part.text as string;
  if (part.type === EMessageType.Code && nonEmpty(part.code)) return part.code as string;
  if (part.type === EMessageType.CodeResult && nonEmpty(part.output)) return part.output as string;
  return '';
}

const TEXT_KINDS: ReadonlySet<string> = new Set([
  EMessageType.Text,
  EMessageType.Code,
  EMessageType.CodeResult,
]);
const MEDIA_KINDS: ReadonlySet<string> = new Set([EMessageType.Media, EMessageType.File]);

/** Splits the content into the parts drawn as text and those drawn as media. */
export function bodyBlocks(content: readonly ContentPart[] | undefined): BodyBlocks {
  const textBlock: TextBlockPart[] = [];
  const mediaBlock: ContentPart[] = [];
  (content ?? []).forEach((part, blockIndex) => {
    if (!part) return;
    if (MEDIA_KINDS.has(part.type)) mediaBlock.push(part);
    else if (nonEmpty(part.msgType) || (TEXT_KINDS.has(part.type) && shownText(part) !== '')) {
      textBlock.push({ part, blockIndex });
    }
  });
  return { textBlock, mediaBlock };
}

export type BodySegment =
  | { kind: 'text'; text: string; msgType?: string; key: number }
  | { kind: 'code'; code: string; language?: string; key: number }
  | { kind: 'result'; outcome: string; output: string; key: number }
  | {
      kind: 'question';
      text: string;
      options?: QuestionOption[];
      questionId?: string;
      fields?: QuestionField[];
      key: number;
    };

interface Run {
  type: string;
  msgType?: string;
  lastIndex: number;
  firstIndex: number;
  texts: string[];
}

// Step markers stand for one step each and never merge with a neighbour.
const MARKERS: ReadonlySet<string> = new Set([ETextSubtype.StepStart, ETextSubtype.StepEnd]);

function closeRun(run: Run): BodySegment {
  const joiner = run.msgType === ETextSubtype.StepUpdate ? '\n' : '';
  return {
    kind: 'text',
    text: run.texts.join(joiner).trimEnd(),
    ...(run.msgType ? { msgType: run.msgType } : {}),
    key: run.firstIndex,
  };
}

/**
 * The text block as segments: code, results and questions stand alone; neighbouring parts of the
 * same kind and subtype (adjacent in the content, with nothing drawn elsewhere between them)
 * form one text segment, which a streamed answer sends in pieces.
 */
export function segmentTextBlock(textBlock: readonly TextBlockPart[]): BodySegment[] {
  const segments: BodySegment[] = [];
  let run: Run | undefined;
  const flush = () => {
    if (run) segments.push(closeRun(run));
    run = undefined;
  };
  for (const { part, blockIndex } of textBlock) {
    if (part.type === EMessageType.Code) {
      flush();
      segments.push({
        kind: 'code',
        code: shownText(part),
        language: part.language,
        key: blockIndex,
      });
      continue;
    }
    if (part.type === EMessageType.CodeResult) {
      flush();
      segments.push({
        kind: 'result',
        outcome: part.outcome ?? '',
        output: shownText(part),
        key: blockIndex,
      });
      continue;
    }
    if (part.msgType === ETextSubtype.AskUser) {
      flush();
      segments.push({
        kind: 'question',
        text: part.text ?? '',
        options: part.options,
        questionId: part.questionId,
        fields: part.fields,
        key: blockIndex,
      });
      continue;
    }
    const msgType = nonEmpty(part.msgType) ? (part.msgType as string) : undefined;
    const joins =
      run !== undefined &&
      run.type === part.type &&
      run.msgType === msgType &&
      run.lastIndex + 1 === blockIndex &&
      !(msgType && MARKERS.has(msgType));
    if (!joins) {
      flush();
      run = { type: part.type, msgType, firstIndex: blockIndex, lastIndex: blockIndex, texts: [] };
    }
    run!.texts.push(shownText(part));
    run!.lastIndex = blockIndex;
  }
  flush();
  return segments;
}

export const WORKING_SUMMARY = 'Working...';

export interface BodyStep {
  /** The step's heading; empty when the agent gave none ("Working..." is drawn). */
  summary: string;
  items: BodySegment[];
  /** What the agent wrote between this step's end and the next step's start. */
  between: BodySegment[];
  complete: boolean;
  key: number;
}

export interface BodyLayout {
  before: BodySegment[];
  steps: BodyStep[];
  after: BodySegment[];
}

const isMarker = (segment: BodySegment, msgType: string) =>
  segment.kind === 'text' && segment.msgType === msgType;

/** Groups segments into the agent's steps: what came before, each step, and what came after. */
export function layoutSteps(segments: readonly BodySegment[]): BodyLayout {
  const layout: BodyLayout = { before: [], steps: [], after: [] };
  let open: BodyStep | undefined;
  let afterStep = false;
  let buffer: BodySegment[] = [];
  for (const segment of segments) {
    if (isMarker(segment, ETextSubtype.StepStart)) {
      const last = layout.steps.at(-1);
      if (buffer.length > 0 && last) last.between.push(...buffer);
      buffer = [];
      afterStep = false;
      open = {
        summary: segment.kind === 'text' ? segment.text : '',
        items: [],
        between: [],
        complete: false,
        key: segment.key,
      };
      layout.steps.push(open);
    } else if (isMarker(segment, ETextSubtype.StepEnd)) {
      if (open) open.complete = true;
      open = undefined;
      afterStep = true;
    } else if (open) {
      open.items.push(segment);
    } else if (afterStep) {
      buffer.push(segment);
    } else {
      layout.before.push(segment);
    }
  }
  layout.after = buffer;
  return layout;
}

/** The body of a record as it is drawn: segments grouped by step, and the media. */
export function layoutBody(content: readonly ContentPart[] | undefined): BodyLayout & {
  mediaBlock: ContentPart[];
  segmentCount: number;
  /** Key of the last segment: a code block there is the one still being written. */
  lastKey: number | undefined;
} {
  const { textBlock, mediaBlock } = bodyBlocks(content);
  const segments = segmentTextBlock(textBlock);
  return {
    ...layoutSteps(segments),
    mediaBlock,
    segmentCount: segments.length,
    lastKey: segments.at(-1)?.key,
  };
}

/** Text subtypes drawn as compact muted lines rather than formatted text. */
export const COMPACT_SUBTYPES: ReadonlySet<string> = new Set([
  ETextSubtype.StepUpdate,
  ETextSubtype.Thinking,
  ETextSubtype.ToolUse,
  ETextSubtype.ToolResult,
]);
