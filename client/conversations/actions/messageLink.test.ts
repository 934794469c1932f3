import { describe, expect, it } from 'vitest';
import { messageLink } from './messageLink';

describe('messageLink', () => {
  it('is built on the public app address, not the page origin', () => {
    // In the desktop shell the page origin is a local scheme nobody else can open.
    expect(globalThis.location?.origin ?? '').not.toBe('https://app.nimbrel.test');
    expect(
      messageLink(
        { roomId: 'r1', messageId: '42', roomPath: '/threads/r/r1' },
        'https://app.nimbrel.test/',
      ),
    ).toBe('https://app.nimbrel.test/threads/r/r1?messageId=42&main=channel');
    expect(
      messageLink(
        { roomId: 'r1', messageId: '43', threadRootId: '42', roomPath: 'dms/r/r1' },
        'https://app.nimbrel.test',
      ),
    ).toBe('https://app.nimbrel.test/dms/r/r1?messageId=43&threadRootId=42&main=replies');
  });
});
