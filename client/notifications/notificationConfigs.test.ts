import { describe, expect, it } from 'vitest';
import {
  configFor,
  matchesSearch,
  reactionSubtitle,
  reactionTitle,
  withoutMentionMarkup,
} from './notificationConfigs';
import { flattenNotifications } from './notificationQueries';
import { ENotificationType, type NotificationRecord } from './notificationTypes';

/** Fills in the default text with its values, as the translation tables do. */
const t = (_key: string, fallback?: unknown, values?: Record<string, unknown>) =>
  String(fallback ?? '').replace(/\{\{(\w+)\}\}/g, (_m, name: string) => String(values?.[name]));

const note = (id: string, meta: Record<string, unknown> = {}, type = ENotificationType.REACTION) =>
  ({
    id,
    type,
    entityId: 'room-1',
    entityType: 'channel',
    title: 'fallback title',
    message: '',
    createdAt: '2026-12-01T00:00:00Z',
    isRead: false,
    meta,
  }) as NotificationRecord;

const ann = { name: 'Ann' };
const bo = { name: 'Bo' };

describe('reaction notifications', () => {
  it.each([
    ['one reactor', { reactors: [ann] }, 'Ann'],
    ['a name without entries', { reactorName: 'Cy' }, 'Cy'],
    ['two people', { reactors: [ann, bo] }, 'Ann and 1 other'],
    [
      'four people counted by the service',
      { reactors: [ann], distinctReactorCount: 4 },
      'Ann and 3 others',
    ],
    [
      'one person, three reactions',
      { reactors: [ann, ann, ann], distinctReactorCount: 1 },
      'Ann reacted 3 times',
    ],
    ['three entries, no count', { reactors: [ann, ann, ann] }, 'Ann and 2 others'],
    ['nothing known', {}, ''],
  ])('titles %s', (_name, meta, title) => {
    expect(reactionTitle(note('n', meta), t as never)).toBe(title);
  });

  it('names one emoji or all of them, and the room', () => {
    expect(reactionSubtitle(note('n', { emoji: '👍', channelName: 'launch' }), t as never)).toBe(
      'Reacted 👍 in launch',
    );
    expect(
      reactionSubtitle(note('n', { emojis: ['👍', '🎉'], channelName: 'launch' }), t as never),
    ).toBe('Reacted 👍 🎉 in launch');
  });

  it('opens the reacted message in its reply thread', () => {
    const reply = note('n1', { messageId: 'm2', threadRootId: 'm1' });
    const root = note('n2', { messageId: 'm1', threadRootId: 'm1' });
    expect(configFor(reply)!.route(reply)).toBe(
      '/n/n1/r/room-1?messageId=m2&threadRootId=m1&main=replies',
    );
    // A root opens its own thread, not the channel.
    expect(configFor(root)!.route(root)).toBe(
      '/n/n2/r/room-1?messageId=m1&threadRootId=m1&main=replies',
    );
  });
});

describe('the feed across pages', () => {
  it('shows a notification pushed onto the next page by newer ones only once', () => {
    const pages = [
      { notifications: [note('c'), note('b')], nextOffset: 2 },
      { notifications: [note('b'), note('a')] },
    ];
    expect(flattenNotifications(pages).map((n) => n.id)).toEqual(['c', 'b', 'a']);
    expect(flattenNotifications(undefined)).toEqual([]);
  });
});

describe('mention markup in a notification', () => {
  it.each([
    ['{@}[Avery Quinn](u-1) can you sign off?', '@Avery Quinn can you sign off?'],
    ['see {+}[plan.md](files/plan.md) and {/}[Drive](c-1)', 'see +plan.md and /Drive'],
    ['{@}[Ann \\[PM\\]](u-2) hi', '@Ann [PM] hi'],
    ['[@Bo](u-3) older form', '@Bo older form'],
  ])('%s reads %s', (text, shown) => {
    expect(withoutMentionMarkup(text)).toBe(shown);
  });

  it('is searched as it reads, not by the ids inside its markup', () => {
    const mention = {
      ...note('m', {}, ENotificationType.MENTION),
      message: '{@}[Avery Quinn](u-1) hi',
    };
    expect(matchesSearch(mention, '@avery quinn')).toBe(true);
    expect(matchesSearch(mention, 'u-1')).toBe(false);
  });
});
