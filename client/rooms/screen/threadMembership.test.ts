import { afterEach, describe, expect, it } from 'vitest';
import { roomMessageStore } from '../../conversations/messages/RoomMessageStore';
import { changeThreadMembership } from './threadMembership';

const ROOM = 'room-m';
const ROOT = '1000000000000000007';

afterEach(() => roomMessageStore.clearRoom(ROOM));

describe('a change to the reader’s thread membership', () => {
  it('shows at once, keeps what it does not change, and goes back when refused', async () => {
    roomMessageStore.upsert(ROOM, {
      id: ROOT,
      replyMembership: { lastReadMessageId: '1000000000000000008', notificationLevel: 'following' },
    });
    let seenDuringRequest: unknown;
    await changeThreadMembership(ROOM, ROOT, { lastReadMessageId: '1000000000000000009' }, () => {
      seenDuringRequest = roomMessageStore.get(ROOM, ROOT)?.replyMembership;
      return Promise.resolve();
    });
    expect(seenDuringRequest).toEqual({
      lastReadMessageId: '1000000000000000009',
      notificationLevel: 'following',
    });

    const refusal = new Error('403');
    await expect(
      changeThreadMembership(ROOM, ROOT, { notificationLevel: 'muted' }, () =>
        Promise.reject(refusal),
      ),
    ).rejects.toBe(refusal);
    expect(roomMessageStore.get(ROOM, ROOT)?.replyMembership).toEqual({
      lastReadMessageId: '1000000000000000009',
      notificationLevel: 'following',
    });
  });
});
