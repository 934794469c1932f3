import { EMessageType, ETextSubtype, type ContentPart, type QuestionField } from './messageRecord';

/** One entry of a chunk's `messagesUntilNow`, as received (camelCase). */
export interface StreamedPart {
  content?: string | null;
  msgType?: string | null;
  isComplete?: boolean;
  code?: string | null;
  language?: string;
  outcome?: string | null;
  output?: string;
  name?: string;
  argsSummary?: string;
  resultSummary?: string;
  isError?: boolean;
  todos?: { content?: string; status?: string }[] | null;
  options?: ContentPart['options'];
  questionId?: string;
  fields?: QuestionField[];
  [field: string]: unknown;
}

const EMPTY_PLAN = 'Plan updated';
const EM_DASH = '\u2014';

function present(value: unknown): boolean {
  return value !== undefined && value !== null;
}

function todoLine({ content = '', status }: { content?: string; status?: string }): string {
  if (status === 'completed') return `[x] ~~${content}~~`;
  if (status === 'in_progress') return `[>] ${content}`;
  return `[ ] ${content}`;
}

/** The text of a part that came without content: a tool call, its result, or the plan. */
function derivedText(part: StreamedPart): string {
  if (part.msgType === ETextSubtype.ToolUse) {
    const name = part.name ?? '';
    return part.argsSummary ? `${name}: ${part.argsSummary}` : name;
  }
  if (part.msgType === ETextSubtype.ToolResult) {
    const error = part.isError === true ? `Error ${EM_DASH} ` : '';
    return `${part.name ?? ''}: ${error}${part.resultSummary ?? ''}`;
  }
  if (Array.isArray(part.todos)) {
    return part.todos.length === 0 ? EMPTY_PLAN : part.todos.map(todoLine).join('\n');
  }
  return '';
}

function mapPart(part: StreamedPart, streamIndex: number): ContentPart {
  const complete = present(part.isComplete) ? { isComplete: part.isComplete } : {};
  if (present(part.code)) {
    return {
      type: EMessageType.Code,
      code: part.code ?? '',
      language: part.language,
      ...complete,
      streamIndex,
    };
  }
  if (present(part.outcome)) {
    return {
      type: EMessageType.CodeResult,
      outcome: part.outcome ?? '',
      output: part.output,
      ...complete,
      streamIndex,
    };
  }
  if (part.msgType === ETextSubtype.AskUser || part.msgType === 'askUser') {
    return {
      type: EMessageType.Text,
      text: part.content ?? '',
      msgType: ETextSubtype.AskUser,
      isComplete: part.isComplete,
      options: part.options,
      questionId: part.questionId ?? (part.question_id as string | undefined),
      fields: part.fields,
      streamIndex,
    };
  }
  const text = part.content ? part.content : derivedText(part);
  return {
    type: EMessageType.Text,
    text,
    ...(present(part.msgType) ? { msgType: part.msgType ?? undefined } : {}),
    ...complete,
    streamIndex,
  };
}

/** A chunk's parts as the slot's content; entry i becomes stream index i. */
export function mapStreamedParts(parts: readonly StreamedPart[]): ContentPart[] {
  return parts.map((part, index) => mapPart(part ?? {}, index));
}
