import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { message } from '../history/testing';
import { AGENT_USER_ID } from '../messages/agentIdentity';
import { ACCEPTED_MEMORY_MS } from './AcceptedMessages';
import { SEND_ACCEPT_TIMEOUT_MS } from './PendingSends';
import { CANCELLED_MEMORY_MS } from './ResponseProgress';
import { SUBSCRIPTION_ACK_WAIT_MS } from './RoomChatController';
import { createChatHarness, ME, ROOM, type ChatHarness } from './testing';
import { TYPING_ENTRY_MS } from './TypingTable';

let h: ChatHarness;

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date('2026-12-01T10:00:00Z'));
});
afterEach(() => {
  h?.close();
  vi.useRealTimers();
});

const SLOT = 'M1_response_slot';
const slot = () => h.store.get(ROOM, SLOT);

function userMessage(id: string, fields: Record<string, unknown> = {}) {
  return {
    id,
    role: 'user',
    content: [{ type: 'text', text: `text of ${id}` }],
    timestamp: '2026-12-01T10:00:00+00:00',
    userId: ME.id,
    userName: ME.name,
    ...fields,
  };
}

function agentMessage(id: string, triggering: string, threadRootId: string) {
  return {
    id,
    role: 'assistant',
    content: [{ type: 'text', text: 'The answer' }],
    timestamp: '2026-12-01T10:00:05+00:00',
    threadRootId,
    triggeringMessageId: triggering,
  };
}

const status = (value: string, triggering = 'M1', threadRootId = 'M1') =>
  h.emit('status_update', {
    status: value,
    triggeringMessageId: triggering,
    originalMessageId: 'c1',
    threadRootId,
  });

const chunk = (text: string, triggering = 'M1', threadRootId = 'M1') =>
  h.emit('ai_chunk_broadcast', {
    triggeringMessageId: triggering,
    threadRootId,
    content: text,
    messagesUntilNow: [{ content: text }],
  });

describe('one answer, from send to stored message', () => {
  it('shows the message at once, then dots, the growing answer, and the stored answer in room and thread', async () => {
    h = await createChatHarness();
    const id = h.controller.handleSendMessage({
      message: 'hello',
      originalMessageId: 'c1',
      mode: 'nimbrelagent-pro',
    });
    expect(h.local()).toEqual(['c1']);
    expect(h.commands('send_message')).toEqual([
      {
        message: 'hello',
        file_paths: [],
        original_message_id: id,
        enable_connectors: false,
        is_broadcast: false,
        mode: 'nimbrelagent-pro',
        timezone: 'Europe/Berlin',
      },
    ]);

    h.emit('message_accepted', { originalMessageId: 'c1' });
    h.emit('new_message', userMessage('M1', { originalMessageId: 'c1' }));
    expect(h.local()).toEqual([]);
    expect(h.roomIds()).toEqual(['M1']);

    status('pending');
    expect(slot()?.category).toBe('pending_status');
    expect([h.streaming(), h.streaming('M1')]).toEqual([[SLOT], [SLOT]]);
    status('thinking');
    expect(slot()?.category).toBe('status');
    expect(h.controller.activeAiResponses).toEqual(new Set(['M1']));

    chunk('Hel');
    status('thinking');
    expect(slot()?.category).toBe('response');
    chunk('Hello');
    expect(slot()?.content.map((p) => p.text)).toEqual(['Hello']);

    h.emit('ai_complete', { triggeringMessageId: 'M1', threadRootId: 'M1', fullResponse: 'Hello' });
    chunk('Hello again');
    expect(slot()?.content.map((p) => p.text)).toEqual(['Hello']);

    h.emit('new_message', agentMessage('A1', 'M1', 'M1'));
    expect(slot()).toBeUndefined();
    expect(h.streaming()).toEqual([]);
    expect(h.roomIds()).toEqual(['A1', 'M1'].sort());
    expect(h.threadIds('M1')).toEqual(['A1']);
    expect(h.store.get(ROOM, 'A1')?.userId).toBe(AGENT_USER_ID);

    status('idle');
    expect(h.controller.activeAiResponses.size).toBe(0);
  });

  it('puts the answer to a reply in its thread only, and without threads in the room only', async () => {
    h = await createChatHarness();
    h.emit('new_message', agentMessage('A2', 'R1', 'T1'));
    expect([h.roomIds(), h.threadIds('T1')]).toEqual([[], ['A2']]);
    h.close();

    h = await createChatHarness({ repliesEnabled: false });
    h.emit('new_message', agentMessage('A1', 'M1', 'M1'));
    expect([h.roomIds(), h.threadIds('M1')]).toEqual([['A1'], []]);
    h.emit('new_message', { ...agentMessage('A3', 'M1', 'M1'), threadRootId: null });
    expect(h.store.has(ROOM, 'A3')).toBe(false);
  });

  it('empty completion removes the slot; a content-only chunk still fills it', async () => {
    h = await createChatHarness();
    h.emit('ai_chunk_broadcast', {
      triggeringMessageId: 'M1',
      threadRootId: 'M1',
      content: 'plain',
    });
    expect(slot()?.content).toEqual([{ type: 'text', text: 'plain', streamIndex: 0 }]);
    h.emit('ai_complete', { triggeringMessageId: 'M1', threadRootId: 'M1', fullResponse: '' });
    expect(slot()).toBeUndefined();
  });
});

describe('stopping and regenerating', () => {
  it('after Stop, answers still in flight are ignored; regenerating streams anew', async () => {
    h = await createChatHarness();
    status('thinking');
    chunk('partial');
    h.controller.handleCancelMessage('M1', 'M1');
    expect(h.commands('cancel_message')).toEqual([{ triggering_message_id: 'M1' }]);
    chunk('partial and more');
    status('thinking');
    expect(slot()).toBeUndefined();
    expect(h.controller.activeAiResponses.size).toBe(0);

    h.controller.handleRegenerateMessage('M1');
    expect(h.commands('regenerate_message')).toEqual([
      { triggering_message_id: 'M1', timezone: 'Europe/Berlin' },
    ]);
    status('pending');
    chunk('fresh');
    expect(slot()?.content[0].text).toBe('fresh');
  });

  it('ignores an answer the service cancelled for thirty seconds', async () => {
    h = await createChatHarness();
    chunk('partial');
    h.emit('ai_cancelled', { triggeringMessageId: 'M1', threadRootId: 'M1' });
    vi.advanceTimersByTime(CANCELLED_MEMORY_MS - 1);
    chunk('late');
    expect(slot()).toBeUndefined();
    vi.advanceTimersByTime(1);
    chunk('new');
    expect(slot()?.content[0].text).toBe('new');
  });

  it('offers Stop only on a streaming answer, and regenerate only on the user’s own messages and answers to them', async () => {
    h = await createChatHarness();
    status('thinking');
    expect(h.controller.canCancel(slot()!)).toBe(true);
    h.emit('new_message', userMessage('M1'));
    h.emit('new_message', userMessage('M2', { userId: 'someone-else' }));
    h.emit('new_message', agentMessage('A1', 'M1', 'M1'));
    h.emit('new_message', agentMessage('A2', 'M2', 'M2'));
    const record = (id: string) => h.store.get(ROOM, id)!;
    expect(['M1', 'M2', 'A1', 'A2'].map((id) => h.controller.canRegenerate(record(id)))).toEqual([
      true,
      false,
      true,
      false,
    ]);
  });
});

describe('errors', () => {
  it.each([
    [
      'rate_limited',
      {
        type: 'warning',
        title: 'Slow down',
        message: 'Maximum 60 messages per minute. Please wait a moment.',
      },
    ],
    ['invalid_command', { type: 'error', title: 'Invalid request', message: 'bad' }],
    ['internal', { type: 'error', title: 'Failed to send message', message: 'bad' }],
  ])(
    '%s: a notice, and an error record under the message until the answer is retried',
    async (code, notice) => {
      h = await createChatHarness();
      h.controller.handleSendMessage({ message: 'x', originalMessageId: 'c1', mode: 'm' });
      h.emit('error', { error: 'bad', code, originalMessageId: 'c1', triggeringMessageId: 'M1' });
      expect(h.notify).toHaveBeenCalledWith(notice);
      expect(h.local()).toEqual(['c1', 'c1_error']);
      expect(h.store.get(ROOM, 'c1_error')?.content[0].text).toBe('bad');
      status('pending');
      expect(h.local()).toEqual(['c1']);
    },
  );

  it('a refused new direct message returns to the list with a notice and nothing else', async () => {
    h = await createChatHarness();
    h.emit('error', {
      error: 'No such person',
      code: 'x',
      redirect: 'dms',
      originalMessageId: 'c1',
    });
    expect(h.navigate).toHaveBeenCalledWith('/d', { replace: true });
    expect(h.notify).toHaveBeenCalledWith({
      type: 'error',
      title: 'Failed to send message',
      message: 'No such person',
    });
    expect(h.local()).toEqual([]);
  });

  it('redirects once for a message however often the service accepts it', async () => {
    h = await createChatHarness();
    const accepted = { originalMessageId: 'c1', redirectToChannel: { channelId: 'dm-9' } };
    h.emit('message_accepted', accepted);
    h.emit('message_accepted', accepted);
    vi.advanceTimersByTime(ACCEPTED_MEMORY_MS + 10_000);
    h.emit('message_accepted', accepted);
    expect(h.navigate.mock.calls).toEqual([['/d/dm-9', { replace: true }]]);
  });
});

describe('other events', () => {
  it('typing: others only, per view, for five seconds unless renewed or stopped', async () => {
    h = await createChatHarness();
    const typing = (userId: string, threadRootId = '') =>
      h.emit('typing_started', {
        userId,
        userName: userId.toUpperCase(),
        channelId: ROOM,
        threadRootId,
      });
    typing(ME.id);
    typing('ada');
    typing('bo', 'T1');
    expect(h.controller.typingUsers.map((u) => u.userId)).toEqual(['ada']);
    vi.advanceTimersByTime(TYPING_ENTRY_MS - 1);
    typing('ada');
    vi.advanceTimersByTime(TYPING_ENTRY_MS - 1);
    expect(h.controller.typingUsers).toHaveLength(1);
    h.emit('typing_stopped', { userId: 'ada', channelId: ROOM, threadRootId: '' });
    expect(h.controller.typingUsers).toHaveLength(0);
  });

  it('deleting a root keeps it while people replied, and removes it everywhere when only the agent did', async () => {
    h = await createChatHarness();
    const meta = (first: string[], unique: number) => ({
      replyMetadata: {
        totalReplyCount: 1,
        firstParticipantIds: first,
        uniqueParticipantCount: unique,
      },
    });
    h.emit('new_message', userMessage('R1'));
    h.emit('new_message', userMessage('R2'));
    h.store.update(ROOM, 'R1', meta(['ada'], 1));
    h.store.update(ROOM, 'R2', meta([AGENT_USER_ID], 1));
    h.emit('new_message', agentMessage('A2', 'R2', 'R2'));
    h.emit('message_deleted', { messageId: 'R1' });
    h.emit('message_deleted', { messageId: 'R2' });
    expect(h.store.get(ROOM, 'R1')?.isDeleted).toBe(true);
    expect(h.roomIds()).toEqual(['A2', 'R1']);
    expect(h.store.has(ROOM, 'R2')).toBe(false);
  });

  it('edits, reactions and reply summaries change the stored record', async () => {
    h = await createChatHarness();
    h.emit('new_message', userMessage('M1'));
    h.emit('message_edited', {
      messageId: 'M1',
      content: [{ type: 'text', text: 'new' }],
      editedAt: 'later',
    });
    h.emit('reaction_update', { messageId: 'M1', reactions: { '👍': { users: ['ada'] } } });
    h.emit('reply_metadata_update', { threadRootId: 'M1', totalReplyCount: 2, aiSummary: 'sum' });
    expect(h.store.get(ROOM, 'M1')).toMatchObject({
      content: [{ text: 'new' }],
      editedAt: 'later',
      reactions: { '👍': { users: ['ada'] } },
      replyMetadata: { totalReplyCount: 2, aiSummary: 'sum' },
    });
  });

  it('an edit is shown at once and put back when the service refuses it', async () => {
    h = await createChatHarness();
    h.emit('new_message', userMessage('M1'));
    const before = h.store.get(ROOM, 'M1')!;
    const editMessage = vi.fn().mockRejectedValue(new Error('no'));
    (h.controller as unknown as { env: { editMessage: unknown } }).env.editMessage = editMessage;
    const saved = h.controller.handleEditMessage('M1', {
      text: 'changed',
      kept: [{ path: 'att-1', fileName: 'a.png' }],
      added: [{ path: 'docs/b.pdf', fileName: 'b.pdf' }],
    });
    expect(h.store.get(ROOM, 'M1')?.content.map((p) => p.type)).toEqual(['text', 'file', 'file']);
    expect(await saved).toBe(false);
    expect(editMessage).toHaveBeenCalledWith(ROOM, 'M1', {
      messageText: 'changed',
      existingAttachments: ['att-1'],
      filePaths: ['/docs/b.pdf'],
    });
    expect(h.store.get(ROOM, 'M1')).toMatchObject({
      content: before.content,
      editedAt: before.editedAt,
    });
    expect(h.notify).toHaveBeenCalledWith(
      expect.objectContaining({ title: 'Failed to edit message' }),
    );
  });

  it('an edit keeps the stored parts of kept attachments whole', async () => {
    h = await createChatHarness();
    const photo = {
      type: 'media',
      attachmentId: 'att-1',
      fileName: 'a.png',
      mimeType: 'image/png',
      mediaState: 'ready',
    };
    h.emit('new_message', { ...userMessage('M1'), content: [{ type: 'text', text: 'x' }, photo] });
    (h.controller as unknown as { env: { editMessage: unknown } }).env.editMessage = vi
      .fn()
      .mockResolvedValue(undefined);
    await h.controller.handleEditMessage('M1', {
      text: 'changed',
      kept: [{ path: '/att-1', fileName: 'a.png' }],
      added: [{ path: 'docs/b.pdf', fileName: 'b.pdf' }],
    });
    expect(h.store.get(ROOM, 'M1')?.content).toEqual([
      { type: 'text', text: 'changed' },
      photo,
      expect.objectContaining({ type: 'file', storagePath: 'docs/b.pdf' }),
    ]);
  });
});

describe('loading and focus', () => {
  it('keeps what arrives while it is stopped for a moment and applies it on the next start', async () => {
    h = await createChatHarness();
    h.emit('new_message', userMessage('M1'));
    h.controller.stop();
    h.emit('new_message', userMessage('M2'));
    h.emit('message_deleted', { messageId: 'M1' });
    expect(h.roomIds()).toEqual(['M1']);
    h.controller.start();
    expect(h.roomIds()).toEqual(['M2']);
  });

  it('holds message events until the first page has loaded, then applies them in order', async () => {
    h = await createChatHarness({ loaded: false });
    const release = h.service.hold();
    h.open();
    h.emit('new_message', userMessage('M1'));
    status('pending');
    h.emit('typing_started', { userId: 'ada', userName: 'Ada', channelId: ROOM, threadRootId: '' });
    expect([h.roomIds(), slot(), h.controller.typingUsers.length]).toEqual([[], undefined, 1]);
    release();
    await h.settle();
    expect(h.roomIds()).toEqual(['M1']);
    expect(slot()?.category).toBe('pending_status');
  });

  it('reloads a cached history when the view opens, dropping slots the stored answers replaced', async () => {
    h = await createChatHarness();
    h.service.add(ROOM, message('M1'), message('M2'));
    status('thinking');
    h.controller.setFocused(false);
    const release = h.service.hold();
    h.controller.setFocused(true);
    h.emit('new_message', userMessage('M3'));
    expect(h.roomIds()).toEqual([]);
    release();
    await h.settle();
    expect(slot()).toBeUndefined();
    expect(h.roomIds()).toEqual(['M1', 'M2', 'M3']);
  });
});

describe('messages the service may not have', () => {
  it('shows "not sent" when no acceptance comes in time; Retry sends the same id, acceptance clears it', async () => {
    h = await createChatHarness();
    h.controller.handleSendMessage({ message: 'hi', originalMessageId: 'c1', mode: 'm' });
    vi.advanceTimersByTime(SEND_ACCEPT_TIMEOUT_MS);
    expect(h.store.get(ROOM, 'c1')?.deliveryStatus).toBe('not_sent');
    h.controller.retrySend('c1');
    expect(h.commands('send_message').map((c) => c.original_message_id)).toEqual(['c1', 'c1']);
    expect(h.store.get(ROOM, 'c1')?.deliveryStatus).toBe('sending');
    h.emit('message_accepted', { originalMessageId: 'c1' });
    vi.advanceTimersByTime(SEND_ACCEPT_TIMEOUT_MS);
    expect(h.store.get(ROOM, 'c1')?.deliveryStatus).toBeUndefined();
  });

  it('shows "not sent" when the connection drops right after sending; Delete removes it', async () => {
    h = await createChatHarness();
    h.controller.handleSendMessage({ message: 'hi', originalMessageId: 'c1', mode: 'm' });
    h.socket.drop();
    expect(h.store.get(ROOM, 'c1')?.deliveryStatus).toBe('not_sent');
    h.controller.discardUnsent('c1');
    expect([h.local(), h.store.has(ROOM, 'c1')]).toEqual([[], false]);
  });

  it('the catch-up after a reconnect keeps what the service did not store and drops what it did', async () => {
    h = await createChatHarness();
    h.service.add(ROOM, message('M0'));
    h.controller.handleSendMessage({ message: 'stored', originalMessageId: 'c1', mode: 'm' });
    h.controller.handleSendMessage({ message: 'lost', originalMessageId: 'c2', mode: 'm' });
    status('thinking', 'M0', 'M0');
    h.socket.drop();
    h.service.add(ROOM, message('M1', { originalMessageId: 'c1', userId: ME.id }));

    await vi.advanceTimersByTimeAsync(2000);
    const socket = await h.gateway.connectNow();
    h.socket = socket;
    await h.settle();
    expect(h.roomIds()).toEqual([]);
    h.acknowledgeSubscription();
    await h.settle();

    expect(h.roomIds()).toEqual(['M0', 'M1']);
    expect(h.local()).toEqual(['c2']);
    expect(h.store.get(ROOM, 'c2')?.deliveryStatus).toBe('not_sent');
    expect(h.streaming()).toEqual([]);
    expect(h.controller.activeAiResponses.size).toBe(0);
  });

  it('does not wait for the subscription longer than a few seconds', async () => {
    h = await createChatHarness();
    h.service.add(ROOM, message('M1'));
    h.socket.drop();
    await vi.advanceTimersByTimeAsync(2000);
    h.socket = await h.gateway.connectNow();
    await vi.advanceTimersByTimeAsync(SUBSCRIPTION_ACK_WAIT_MS);
    expect(h.roomIds()).toEqual(['M1']);
  });
});

describe('streamed chunks', () => {
  it('change the slot record only: no list hears of them', async () => {
    h = await createChatHarness();
    chunk('a');
    const lists = vi.fn();
    const room = vi.fn();
    const record = vi.fn();
    h.ephemeral.subscribe(`${ROOM}:root`, lists);
    h.store.subscribeRoom(ROOM, room);
    h.store.subscribeRecord(ROOM, SLOT, record);
    for (let i = 0; i < 20; i++) chunk('a'.repeat(i + 2));
    expect([lists.mock.calls.length, room.mock.calls.length, record.mock.calls.length]).toEqual([
      0, 0, 20,
    ]);
  });
});
