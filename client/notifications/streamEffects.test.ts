import { QueryObserver, type QueryClient } from '@tanstack/react-query';
import { describe, expect, it, vi } from 'vitest';
import { RoomQueryKeys } from '../rooms/roomQueryKeys';
import type { Room } from '../rooms/roomRecords';
import { createTestQueryClient, layoutOf, room } from '../rooms/testing';
import { notificationsKeys } from './notificationsKeys';
import { createStreamEffects } from './streamEffects';
import type { UnreadSummary } from './unreadSummary';

const ME = 'me';
const W = 'w-active';
const E = 'w-other';

const envelope = (eventType: string, payload: object) =>
  JSON.stringify({ v: 1, type: 'event', event_type: eventType, payload });

function setup(workspaceId: string | null = W) {
  const client = createTestQueryClient();
  const log = { error: vi.fn(), info: vi.fn() };
  const effects = createStreamEffects({
    client,
    activeWorkspaceId: () => workspaceId,
    userId: () => ME,
    log,
  });
  const seed = (key: readonly unknown[], data: unknown = {}) => client.setQueryData(key, data);
  seed(notificationsKeys.unreadCount());
  seed(notificationsKeys.list({}));
  for (const ws of [W, E]) {
    seed(RoomQueryKeys.channelsLayout(ws), layoutOf([room('r1')]));
    seed(RoomQueryKeys.threads(ws, 'all'));
    seed(RoomQueryKeys.landingThread(ws));
    seed(RoomQueryKeys.liveChannels(ws));
    seed(RoomQueryKeys.landingLive(ws));
    seed(RoomQueryKeys.dms(ws, 'all'));
    seed(RoomQueryKeys.landingDM(ws));
  }
  seed(RoomQueryKeys.roomMeta('r1'));
  seed(RoomQueryKeys.roomMembers('r1'));
  return { client, log, effects };
}

/** Which entries an event touched: invalidated, or removed from the cache. */
function touched(client: QueryClient): string[] {
  return client
    .getQueryCache()
    .getAll()
    .filter((q) => q.state.isInvalidated)
    .map((q) => q.queryKey.join('/'))
    .sort();
}
const removed = (client: QueryClient, key: readonly unknown[]) =>
  client.getQueryCache().find({ queryKey: key, exact: true }) === undefined;

const notifications = ['notifications/list/[object Object]', 'notifications/unread-count'];
const layout = (ws: string) => [
  `room/channelsLayout/${ws}`,
  `room/landingThread/${ws}`,
  `room/threads/${ws}/all`,
];

describe('stream events and the caches they touch', () => {
  it.each<[string, string, string, string[]]>([
    [
      'a notification',
      'new_notification',
      envelope('notification:new', {
        notification: { id: 'n1', type: 'MENTION', entity_id: 'r1' },
      }),
      notifications,
    ],
    [
      "someone else's last message",
      'channel_last_message_updated',
      JSON.stringify({
        channel_id: 'r1',
        last_message_preview: 'hi',
        last_message_sender_id: 'user:bob',
      }),
      notifications,
    ],
    [
      'my own last message',
      'channel_last_message_updated',
      envelope('channel:last_message_updated', {
        channel_id: 'r1',
        last_message_preview: 'hi',
        last_message_sender_id: `user:${ME}`,
      }),
      [],
    ],
    [
      'a layout change in the active workspace',
      'channel_layout_changed',
      envelope('channel:layout_changed', { workspace_id: W }),
      [...layout(W), 'room/room/r1/meta'].sort(),
    ],
    [
      'a layout change in another workspace',
      'channel_layout_changed',
      JSON.stringify({ workspaceId: E }),
      [...layout(E), ...layout(W), 'room/room/r1/meta'].sort(),
    ],
    [
      'a live list change',
      'live_channels_changed',
      envelope('channel:live_changed', { workspace_id: W }),
      [`room/landingLive/${W}`, `room/liveChannels/${W}`, 'room/room/r1/meta'],
    ],
    [
      'a DM list change',
      'dms_changed',
      envelope('channel:dms_changed', { workspace_id: W }),
      [`room/dms/${W}/all`, 'room/room/r1/meta'],
    ],
    [
      'a server-side reconnection',
      'reconnected',
      '',
      [
        ...notifications,
        ...layout(W),
        `room/dms/${W}/all`,
        `room/landingLive/${W}`,
        `room/liveChannels/${W}`,
        'room/room/r1/meta',
      ].sort(),
    ],
    ['a heartbeat', 'heartbeat', envelope('system:heartbeat', {}), []],
  ])('%s', (_label, name, data, expected) => {
    const { client, effects } = setup();
    effects.handle(name, data);
    expect(touched(client)).toEqual(expected);
    if (name === 'dms_changed' || name === 'reconnected') {
      expect(removed(client, RoomQueryKeys.landingDM(W))).toBe(true);
      expect(removed(client, RoomQueryKeys.landingDM(E))).toBe(false);
    }
  });

  it('patches the room row with the new last message, and only the time for a DM notification', () => {
    const { client, effects } = setup();
    effects.handle(
      'channel_last_message_updated',
      envelope('channel:last_message_updated', {
        channel_id: 'r1',
        last_message_preview: 'fresh',
        last_message_sender_id: 'user:bob',
      }),
    );
    const row = () =>
      client.getQueryData<ReturnType<typeof layoutOf>>(RoomQueryKeys.channelsLayout(W))!
        .sections[0]!.channels[0] as Room;
    expect(row()).toMatchObject({ lastMessagePreview: 'fresh', lastMessageSenderId: 'user:bob' });
    const before = row().updatedOn ?? '';
    effects.handle(
      'new_notification',
      JSON.stringify({ notification: { type: 'NEW_MESSAGE', entity_id: 'r1' } }),
    );
    expect(row().lastMessagePreview).toBe('fresh');
    expect((row().updatedOn ?? '') >= before).toBe(true);
  });

  it('logs unreadable data and touches nothing; without a workspace it says so', () => {
    const { client, log, effects } = setup(null);
    effects.handle('new_notification', '{broken');
    effects.handle('dms_changed', 'nope');
    expect(log.error).toHaveBeenCalledWith('Error processing notification:', expect.any(Error));
    expect(log.error).toHaveBeenCalledWith('Error processing DMs change:', expect.any(Error));
    expect(touched(client)).toEqual([]);
    effects.handle('channel_layout_changed', '{}');
    expect(log.info).toHaveBeenCalledWith('No workspace ID available to invalidate channel layout');
  });
});

describe('a burst of events', () => {
  it('fetches the summary at most twice, and the last fetch starts after the last event', async () => {
    const { client, effects } = setup();
    let fetches = 0;
    const answers: (() => void)[] = [];
    const summary: UnreadSummary = {
      unreadCountGlobal: 0,
      unreadByChannel: {},
      unreadMsgCountByChannel: {},
      unreadMentionCountByChannel: {},
      unreadDmMsgCount: 0,
      unreadThreadMsgCount: 0,
      unreadThreadMentionCount: 0,
    };
    const observer = new QueryObserver(client, {
      queryKey: notificationsKeys.unreadCount(),
      queryFn: () =>
        new Promise<UnreadSummary>((resolve) => {
          fetches += 1;
          answers.push(() => resolve({ ...summary, unreadCountGlobal: fetches }));
        }),
    });
    const unsubscribe = observer.subscribe(() => {});
    const event = JSON.stringify({ channel_id: 'r1', last_message_sender_id: 'user:bob' });
    for (let i = 0; i < 100; i++) effects.handle('channel_last_message_updated', event);
    await vi.waitFor(() => expect(fetches).toBe(1));
    answers.shift()!();
    await vi.waitFor(() => expect(fetches).toBe(2));
    answers.shift()!();
    await vi.waitFor(() => expect(effects.coalescer.busy()).toEqual([]));
    expect(fetches).toBe(2);
    expect(client.getQueryData<UnreadSummary>(notificationsKeys.unreadCount())).toMatchObject({
      unreadCountGlobal: 2,
    });
    unsubscribe();
  });
});
