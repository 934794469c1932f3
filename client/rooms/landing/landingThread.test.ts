import { describe, expect, it, vi } from 'vitest';
import { LANDING_THREAD_NAME, type ChannelsLayout } from '../roomRecords';
import { ESectionSystemKey } from '../sections';
import {
  clearMainDraft,
  clearUsedLandingThread,
  fetchLandingThread,
  isLandingThreadUsed,
  markLandingThreadAsUsed,
  startedThreadMeta,
  withStartedThread,
} from './landingThread';

/** A service answering with these room ids in turn, against a set of used marks. */
function env(answers: string[], used: string[]) {
  const marks = new Set(used);
  const waits: number[] = [];
  const upsert = vi.fn(async () => answers.shift() ?? 'exhausted');
  return {
    waits,
    upsert,
    marks,
    env: {
      upsert,
      isUsed: (id: string) => marks.has(id),
      clearUsed: (id: string) => void marks.delete(id),
      sleep: async (ms: number) => void waits.push(ms),
    },
  };
}

describe('fetchLandingThread', () => {
  it.each([
    ['a fresh thread at once', ['fresh'], [], 'fresh', []],
    [
      'a fresh thread after two used answers',
      ['old', 'old', 'fresh'],
      ['old'],
      'fresh',
      [200, 400],
    ],
    [
      'the fifth answer as it is when every answer is used',
      ['old', 'old', 'old', 'old', 'old', 'never asked'],
      ['old'],
      'old',
      [200, 400, 600, 800],
    ],
  ])('takes %s', async (_, answers, used, expected, waits) => {
    const s = env([...answers], used);
    await expect(fetchLandingThread(s.env)).resolves.toBe(expected);
    expect(s.waits).toEqual(waits);
    expect(s.upsert).toHaveBeenCalledTimes(waits.length + 1);
  });

  it('passes a failed request on, so the screen can offer a retry', async () => {
    const s = env([], []);
    s.env.upsert = vi.fn().mockRejectedValue(new Error('503'));
    await expect(fetchLandingThread(s.env)).rejects.toThrow('503');
  });

  it('the window-wide marks start and stop a thread counting as used', () => {
    markLandingThreadAsUsed('t1');
    expect(isLandingThreadUsed('t1')).toBe(true);
    clearUsedLandingThread('t1');
    expect(isLandingThreadUsed('t1')).toBe(false);
  });
});

describe('after the first message', () => {
  const layout: ChannelsLayout = {
    workspaceType: 'TEAM',
    sections: [
      {
        id: 's1',
        name: 'Private',
        displayOrder: 0,
        isCollapsed: false,
        isSystem: true,
        systemKey: ESectionSystemKey.PrivateThreads,
        channels: [{ id: 'older', name: 'Older thread' }],
      },
      {
        id: 's2',
        name: 'Channels',
        displayOrder: 1,
        isCollapsed: false,
        isSystem: true,
        systemKey: ESectionSystemKey.Channels,
        channels: [{ id: 'general', name: 'general' }],
      },
    ],
  };

  it('puts the thread at the top of Private Threads once, or renames it there', () => {
    const meta = startedThreadMeta('t1', undefined, '2026-01-01T00:00:00+00:00');
    expect(meta).toMatchObject({
      id: 't1',
      name: LANDING_THREAD_NAME,
      isDm: false,
      isThread: true,
      type: 'LANDING_THREAD',
      channelSettings: { agentSettings: { defaultAgent: 'nimbrelagent-pro' } },
    });
    const once = withStartedThread(layout, meta);
    expect(once.sections[0]!.channels.map((r) => r.id)).toEqual(['t1', 'older']);
    // The other sections are the same objects: their lists do not redraw.
    expect(once.sections[1]).toBe(layout.sections[1]);

    const renamed = withStartedThread(
      { ...layout, sections: [{ ...layout.sections[0]!, channels: [{ id: 't1', name: '' }] }] },
      meta,
    );
    expect(renamed.sections[0]!.channels).toEqual([{ id: 't1', name: LANDING_THREAD_NAME }]);
    // A cached record keeps its fields and only takes the new name.
    expect(startedThreadMeta('t1', { id: 't1', name: '', memberCount: 1 }, 'now')).toEqual({
      id: 't1',
      name: LANDING_THREAD_NAME,
      memberCount: 1,
    });
  });

  it('empties the room draft but keeps its model and the other drafts', () => {
    let stored: Record<string, unknown> = {
      't1:root': { message: 'hello', attachments: { '/a': {} }, model: 'nimbrelagent-max' },
      't1:r9': { message: 'in a thread' },
    };
    clearMainDraft({ get: () => stored, set: (v) => (stored = { ...v }) }, 't1');
    expect(stored).toEqual({
      't1:root': { message: '', attachments: {}, model: 'nimbrelagent-max' },
      't1:r9': { message: 'in a thread' },
    });
  });
});
