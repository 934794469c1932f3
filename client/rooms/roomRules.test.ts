import { describe, expect, it } from 'vitest';
import {
  getChannelSectionKey,
  matchesSearchChannelType,
  toChannelSearchResult,
} from './channelSearch';
import { modelOrDefault } from './agentModels';
import { getRepliesEnabled } from './repliesRule';
import { findRoomNameProblem, validateRoomName } from './roomName';
import {
  canAssignExternalAsMember,
  ERoomRole,
  isRoomAdminOrAbove,
  isRoomGuest,
  isRoomMemberOrAbove,
  isRoomOwner,
  normalizeRoomRole,
} from './roomRoles';
import { hasThreads } from './sections';
import { getDmOtherParticipantIds, normalizeMember, parseLastMessageSender } from './roomRecords';

describe('room roles', () => {
  it.each([
    ['OWNER', ERoomRole.Owner],
    ['owner', ERoomRole.Owner],
    ['Admin', ERoomRole.Admin],
    ['ADMINISTRATOR', ERoomRole.Admin],
    ['administrator', ERoomRole.Admin],
    ['member', ERoomRole.Member],
    ['GUEST', ERoomRole.Guest],
    ['', ERoomRole.Guest],
    [null, ERoomRole.Guest],
    ['SUPERUSER', ERoomRole.Guest],
    ['EXTERNAL_MEMBER', ERoomRole.Guest],
  ])('%j arrives as %s', (wire, role) => {
    expect(normalizeRoomRole(wire)).toBe(role);
  });

  it('predicates rank the roles and read any letter case', () => {
    const roles = ['owner', 'Administrator', 'MEMBER', 'guest', '', 'CUSTOM'];
    expect(roles.map(isRoomOwner)).toEqual([true, false, false, false, false, false]);
    expect(roles.map(isRoomAdminOrAbove)).toEqual([true, true, false, false, false, false]);
    expect(roles.map(isRoomMemberOrAbove)).toEqual([true, true, true, false, false, false]);
    expect(roles.map(isRoomGuest)).toEqual([false, false, false, true, false, false]);
  });

  it.each([
    ['ADMIN', 'ADMIN', true],
    ['OWNER', 'owner', true],
    ['ADMIN', 'MEMBER', false],
    ['MEMBER', 'OWNER', false],
    ['GUEST', 'ADMIN', false],
  ])('room role %s with workspace role %s may add outsiders as members: %s', (room, ws, ok) => {
    expect(canAssignExternalAsMember(room, ws)).toBe(ok);
  });
});

describe('threaded replies rule', () => {
  it.each([
    ['null with 5 members', { repliesEnabled: null, memberCount: 5 }, true],
    ['null with 4 members', { repliesEnabled: null, memberCount: 4 }, false],
    ['no count (one person)', {}, false],
    ['a DM of 20', { isDm: true, memberCount: 20 }, false],
    ['switched on in a DM', { isDm: true, repliesEnabled: true }, true],
    ['switched off in a big room', { repliesEnabled: false, memberCount: 50 }, false],
    ['switched on in a room of one', { repliesEnabled: true, memberCount: 1 }, true],
  ])('%s → %s', (_, room, enabled) => {
    expect(getRepliesEnabled(room)).toBe(enabled);
  });

  it('an unknown room has none', () => {
    expect(getRepliesEnabled(undefined)).toBe(false);
    expect(getRepliesEnabled(null)).toBe(false);
  });
});

describe('room name rules', () => {
  const thirty = 'a'.repeat(30);
  it.each([
    ['thirty characters', thirty, undefined, null],
    ['thirty-one characters', `${thirty}b`, undefined, 'tooLong'],
    ['thirty characters once trimmed', ` ${thirty} `, undefined, null],
    ['empty', '', undefined, 'required'],
    ['only white space', ' \t ', undefined, 'required'],
    ['two spaces in a row', 'team  product', undefined, 'consecutiveSpaces'],
    ['an exclamation mark', 'ship it!', undefined, 'invalidCharacters'],
    ['a letter outside A-Z', 'café', undefined, 'invalidCharacters'],
    ['every allowed mark', 'a-_[]%&$@?(){}#1', undefined, null],
    ['the same name', 'Launch', 'Launch', 'unchanged'],
    // The trimmed text is what would be sent, so it is what must differ.
    ['the same name with a space after', 'Launch ', 'Launch', 'unchanged'],
    ['the same name in other letter case', 'launch', 'Launch', null],
    ['a new name', 'Launch day', 'Launch', null],
  ])('%s', (_, name, existing, problem) => {
    expect(findRoomNameProblem(name, existing)).toBe(problem);
  });

  it('texts come from the default namespace, with the limit filled in', () => {
    const t = (key: string, options?: Record<string, unknown>) =>
      options ? `${key} ${JSON.stringify(options)}` : key;
    expect(validateRoomName(t, 'x'.repeat(31))).toBe(
      'translation:roomName.tooLong {"maxLength":30}',
    );
    expect(validateRoomName(t, 'Launch', 'Launch')).toBe('translation:roomName.unchanged');
    expect(validateRoomName(t, 'ok')).toBeNull();
  });
});

describe('channel search helpers', () => {
  it.each([
    ['DM', undefined, undefined, 'dms'],
    ['GROUP_DM', 3, true, 'dms'],
    ['CUSTOM_CHANNEL', undefined, undefined, 'channels'],
    ['AI_THREAD', undefined, undefined, undefined],
    ['AI_THREAD', 1, true, 'private_threads'],
    ['OPEN_THREAD', 0, false, 'private_threads'],
    ['AI_THREAD', 2, true, 'external_threads'],
    ['AI_THREAD', 2, false, 'shared_threads'],
    ['SOMETHING_NEW', 2, false, undefined],
  ])('%s with %s members (outside member %s) is filed under %s', (code, count, ext, key) => {
    expect(
      getChannelSectionKey({ channelType: code, memberCount: count, hasExternalMember: ext }),
    ).toBe(key);
  });

  it.each([
    ['all', 'DM', 1, true],
    ['DM', 'GROUP_DM', 3, true],
    ['DM', 'AI_THREAD', 1, false],
    ['NON_DM', undefined, undefined, true],
    ['NON_DM', 'DM', 2, false],
    ['CHANNEL', 'OPEN_CHANNEL', 9, true],
    ['CHANNEL', 'AI_THREAD', 9, false],
    ['PRIVATE', 'AI_THREAD', 1, true],
    ['PRIVATE', 'AI_THREAD', undefined, false],
    ['SHARED', 'OPEN_THREAD', 2, true],
    ['SHARED', 'OPEN_THREAD', 1, false],
    ['SOMETHING_NEW', 'DM', 1, true],
  ])('filter %s takes %s with %s members: %s', (filter, code, count, fits) => {
    expect(matchesSearchChannelType(filter, code, count)).toBe(fits);
  });

  it('turns rooms into results', () => {
    expect(
      toChannelSearchResult({ id: 'd', name: 'dm:a:b', displayName: 'Ann', isDm: true }),
    ).toEqual({
      channelId: 'd',
      channelName: 'Ann',
      channelType: 'DM',
      memberCount: null,
      hasExternalMember: null,
    });
    expect(
      toChannelSearchResult({
        id: 't',
        name: 'Plan',
        isThread: true,
        memberCount: 3,
        isExternal: true,
      }),
    ).toMatchObject({
      channelName: 'Plan',
      channelType: 'AI_THREAD',
      memberCount: 3,
      hasExternalMember: true,
    });
    expect(toChannelSearchResult({ id: 'c', name: 'general' }).channelType).toBe('PUBLIC_CHANNEL');
  });
});

describe('room records', () => {
  it('reads DM participants, senders, models and member ids', () => {
    expect(getDmOtherParticipantIds('dm:u1:u2:u3', 'u2')).toEqual(['u1', 'u3']);
    expect(getDmOtherParticipantIds(undefined, 'u2')).toEqual([]);
    expect(parseLastMessageSender('bot:agent:7')).toEqual({ type: 'bot', id: 'agent:7' });
    expect(parseLastMessageSender('nocolon')).toBeNull();
    expect([
      modelOrDefault('nimbrelagent-max'),
      modelOrDefault('gpt'),
      modelOrDefault(null),
    ]).toEqual(['nimbrelagent-max', 'nimbrelagent-pro', 'nimbrelagent-pro']);
    expect(normalizeMember({ id: 'x', userId: 'u9', role: 'administrator' })).toMatchObject({
      id: 'u9',
      role: 'ADMIN',
    });
    expect(normalizeMember({ id: 'x', userId: null })).toMatchObject({ id: 'x', role: 'GUEST' });
  });

  it('a layout has threads only when a thread section holds a room', () => {
    expect(
      hasThreads([
        { systemKey: 'starred', channels: [{}] },
        { systemKey: 'channels', channels: [] },
      ]),
    ).toBe(false);
    expect(hasThreads([{ systemKey: 'shared_threads', channels: [{}] }])).toBe(true);
    expect(hasThreads(undefined)).toBe(false);
  });
});
