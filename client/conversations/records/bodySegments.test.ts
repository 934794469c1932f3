import { describe, expect, it } from 'vitest';
import type { ContentPart } from '../messages/messageRecord';
import { bodyBlocks, layoutBody, segmentTextBlock, type BodySegment } from './bodySegments';

const text = (value: string, msgType?: string): ContentPart => ({
  type: 'text',
  text: value,
  ...(msgType ? { msgType } : {}),
});

function segmentsOf(content: ContentPart[]): BodySegment[] {
  return segmentTextBlock(bodyBlocks(content).textBlock);
}

/** A segment in a few characters: "text:Hello", "code:print(1)", "result:ok:1". */
function brief(segment: BodySegment): string {
  switch (segment.kind) {
    case 'text':
      return `${segment.msgType ?? 'text'}:${segment.text}`;
    case 'code':
      return `code:${segment.code}`;
    case 'result':
      return `result:${segment.outcome === 'OUTCOME_OK' ? 'ok' : 'error'}:${segment.output}`;
    case 'question':
      return `question:${segment.text}`;
  }
}

describe('a body in segments', () => {
  it.each<[string, ContentPart[], string[]]>([
    ['neighbouring text parts read as one text', [text('Hel'), text('lo  ')], ['text:Hello']],
    [
      'step updates join line by line',
      [text('reading', 'step_update'), text('writing', 'step_update')],
      ['step_update:reading\nwriting'],
    ],
    [
      'a file between two texts keeps them apart',
      [text('one'), { type: 'file', fileName: 'a.txt' }, text('two')],
      ['text:one', 'text:two'],
    ],
    [
      'two steps in a row stay two steps',
      [text('A', 'step_start'), text('B', 'step_start')],
      ['step_start:A', 'step_start:B'],
    ],
    [
      'code, its result and a question stand alone',
      [
        text('Running'),
        { type: 'code', code: 'print(1)', language: 'python' },
        { type: 'code_result', outcome: 'OUTCOME_OK', output: '1' },
        { type: 'text', text: 'Which?', msgType: 'ask_user', options: ['a'] },
        text('after'),
      ],
      ['text:Running', 'code:print(1)', 'result:ok:1', 'question:Which?', 'text:after'],
    ],
    [
      // Streamed code parts carry their code and results their output, with no text.
      'streamed code and its output are shown by what they hold',
      [
        { type: 'code', code: 'x = 2', streamIndex: 0 },
        { type: 'code_result', outcome: 'OUTCOME_FAILED', output: 'Traceback', streamIndex: 1 },
      ],
      ['code:x = 2', 'result:error:Traceback'],
    ],
    [
      'empty code and empty results are left out; empty subtyped parts are kept',
      [
        { type: 'code', code: '' },
        { type: 'code_result', outcome: 'OUTCOME_OK' },
        text('', 'step_end'),
      ],
      ['step_end:'],
    ],
  ])('%s', (_name, content, expected) => {
    expect(segmentsOf(content).map(brief)).toEqual(expected);
  });

  it('media and files go to the media block, in order', () => {
    const image = { type: 'media', fileName: 'a.png', mimeType: 'image/png' };
    const file = { type: 'file', fileName: 'b.pdf' };
    expect(bodyBlocks([image, text('x'), file]).mediaBlock).toEqual([image, file]);
  });
});

describe("the agent's steps", () => {
  it('groups what comes before, inside, between and after the steps', () => {
    const layout = layoutBody([
      text('Plan first.'),
      text('', 'step_start'),
      text('searching', 'tool_use'),
      text('', 'step_end'),
      text('Between.'),
      text('Write it', 'step_start'),
      { type: 'code', code: 'x' },
      text('Done now.'),
    ]);
    expect(layout.before.map(brief)).toEqual(['text:Plan first.']);
    expect(layout.steps.map((step) => [step.summary, step.complete])).toEqual([
      ['', true],
      ['Write it', false],
    ]);
    expect(layout.steps[0]!.items.map(brief)).toEqual(['tool_use:searching']);
    expect(layout.steps[0]!.between.map(brief)).toEqual(['text:Between.']);
    // The second step is still open: what follows its start belongs to it.
    expect(layout.steps[1]!.items.map(brief)).toEqual(['code:x', 'text:Done now.']);
    expect(layout.after).toEqual([]);
  });

  it('keeps what follows the last finished step after it', () => {
    const layout = layoutBody([text('S', 'step_start'), text('', 'step_end'), text('Summary.')]);
    expect(layout.steps[0]!.between).toEqual([]);
    expect(layout.after.map(brief)).toEqual(['text:Summary.']);
  });
});
