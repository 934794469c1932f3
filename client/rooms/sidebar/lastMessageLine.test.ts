import { describe, expect, it } from 'vitest';
import type { Translate } from '../translate';
import { getLastMessageLine } from './lastMessageLine';

const t: Translate = (_key, options) => String(options?.defaultValue ?? '');
const names: Record<string, string> = { u2: 'Mia' };
const line = (lastMessagePreview: string | null, lastMessageSenderId: string | null = null) =>
  getLastMessageLine(t, { lastMessagePreview, lastMessageSenderId }, 'u1', (id) => names[id]);

describe('the last-message line', () => {
  it.each([
    ['**Search** the _notes_', 'Search the notes'],
    ['# Plan\n\n- one\n- two', 'Plan one two'],
    ['ask {@}[Mia Member](u2) about `x`', 'ask @Mia Member about x'],
    ['see [the doc](https://example.com)', 'see the doc'],
  ])('shows %j as plain text on one line', (preview, shown) => {
    expect(line(preview)).toEqual({ kind: 'preview', preview: shown });
  });

  it('names the sender, and says so when there is nothing yet', () => {
    expect(line('hi', 'user:u1')).toMatchObject({ prefix: 'You: ', preview: 'hi' });
    expect(line('hi', 'user:u2')).toMatchObject({ prefix: 'Mia: ', senderId: 'u2' });
    expect(line('hi', 'user:u3')).toMatchObject({ prefix: 'Someone: ' });
    expect(line('**Done**', 'bot:agent')).toEqual({
      kind: 'bot',
      prefix: 'Nimbrel: ',
      preview: 'Done',
    });
    expect(line(null)).toEqual({ kind: 'empty', text: 'No messages yet' });
    expect(line('  \n ')).toMatchObject({ kind: 'empty' });
  });
});
