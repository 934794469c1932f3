import { describe, expect, it } from 'vitest';
import type { ContentPart } from '../messages/messageRecord';
import { firstExternalLink } from './linkPreview';
import { messagePreviewText } from './messagePreview';

const files = (...mimes: string[]): ContentPart[] =>
  mimes.map((mimeType, i) => ({ type: 'file', mimeType, fileName: `f${i}` }));

describe('message previews', () => {
  it.each<[string, ContentPart[], string]>([
    [
      'text without Markdown, mentions as names',
      [
        {
          type: 'text',
          text: '## Plan\n- ask **{@}[Ann Lee](u-1)** about `x`\n- see [docs](https://a.test)',
        },
      ],
      'Plan ask @Ann Lee about x see docs',
    ],
    [
      'several text parts joined by spaces',
      [
        { type: 'text', text: 'one' },
        { type: 'text', text: 'two' },
      ],
      'one two',
    ],
    [
      'files only, counted by kind',
      files('image/png', 'image/jpeg', 'video/mp4', 'application/pdf'),
      '[Shared 2 images, 1 video, 1 file]',
    ],
    [
      'more than nine counted as 9+',
      files(...Array<string>(12).fill('image/png')),
      '[Shared 9+ images]',
    ],
    ['nothing at all', [], '...'],
  ])('%s', (_name, content, expected) => {
    expect(messagePreviewText({ content })).toBe(expected);
  });

  it('says a deleted message was deleted, and cuts long text at 250 characters', () => {
    expect(messagePreviewText({ content: [{ type: 'text', text: 'x' }], isDeleted: true })).toBe(
      'This message was deleted.',
    );
    expect(messagePreviewText({ content: [{ type: 'text', text: 'a'.repeat(300) }] })).toHaveLength(
      250,
    );
  });
});

describe('the link preview', () => {
  const link = (text: string, msgType?: string) =>
    firstExternalLink([{ type: 'text', text, ...(msgType ? { msgType } : {}) }])?.href;

  it.each([
    ['See https://example.org/a?b=1.', 'https://example.org/a?b=1'],
    ['[docs](https://docs.example.org/x) and https://b.test', 'https://docs.example.org/x'],
    ['cited [1](https://a.test/p?__vx_citation=1) then http://b.test/', 'http://b.test/'],
    ['no link here', undefined],
  ])('in %j is %s', (text, expected) => {
    expect(link(text)).toBe(expected);
  });

  it('is not taken from tool output or other subtyped text', () => {
    expect(link('https://example.org', 'tool_result')).toBeUndefined();
  });
});
