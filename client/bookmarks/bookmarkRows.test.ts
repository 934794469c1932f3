import { describe, expect, it } from 'vitest';
import type { MessageBookmark } from '../conversations/actions/messageActionsApi';
import type { MessageRecord } from '../conversations/messages/messageRecord';
import { bookmarkPreview, bookmarkRows, filterBookmarkRows } from './bookmarkRows';

const texts = { channel: 'Channel', someone: 'Someone', noPreview: 'No preview available' };

function bookmark(
  id: string,
  message: Partial<MessageRecord>,
  channelName?: string,
): MessageBookmark {
  return {
    id,
    channelId: 'room',
    channelName,
    createdAt: '2026-01-01T00:00:00Z',
    message: { id: `m${id}`, role: 'user', type: 'text', timestamp: '', content: [], ...message },
  };
}

describe('bookmark rows', () => {
  it('previews text, code and file names, with mentions as names', () => {
    expect(
      bookmarkPreview({
        content: [
          { type: 'text', text: ' Hi {@}[Ann](u1) ' },
          { type: 'code', code: 'x = 1' },
          { type: 'file', fileName: 'plan.pdf' },
        ],
      } as MessageRecord),
    ).toBe('Hi @Ann \nx = 1\nplan.pdf');
  });

  it('names the agent, the author or someone, and filters on name, author and preview', () => {
    const rows = bookmarkRows(
      [
        bookmark(
          '1',
          { role: 'assistant', content: [{ type: 'text', text: 'Quarterly numbers' }] },
          'finance',
        ),
        bookmark('2', { userName: 'Zoë', content: [{ type: 'text', text: 'lunch?' }] }),
        bookmark('3', { content: [] }, 'İstanbul office'),
      ],
      texts,
    );
    expect(rows.map((r) => [r.channelName, r.author, r.preview])).toEqual([
      ['finance', 'Nimbrel', 'Quarterly numbers'],
      ['Channel', 'Zoë', 'lunch?'],
      ['İstanbul office', 'Someone', 'No preview available'],
    ]);
    const ids = (q: string) => filterBookmarkRows(rows, q).map((r) => r.bookmark.id);
    expect(ids('QUARTERLY')).toEqual(['1']);
    expect(ids('zoë')).toEqual(['2']);
    expect(ids('nimbrel')).toEqual(['1']);
    expect(ids('  ')).toEqual(['1', '2', '3']);
    expect(ids('(')).toEqual([]);
  });
});
