import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { globalScheduler } from '../realtime/gatewayEnvironment';
import { readMentionCandidates, type MentionCandidate } from './mentionCandidates';
import { MENTION_SEARCH_DELAY_MS, MentionSearch } from './MentionSearch';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

describe('MentionSearch', () => {
  it('sends one search per pause and shows only the latest keyword’s answer', async () => {
    const requests: {
      keyword: string;
      signal: AbortSignal;
      answer: ReturnType<typeof deferred<MentionCandidate[]>>;
    }[] = [];
    const search = new MentionSearch((keyword, signal) => {
      const answer = deferred<MentionCandidate[]>();
      requests.push({ keyword, signal, answer });
      return answer.promise;
    }, globalScheduler);

    for (const keyword of ['a', 'an', 'ann']) {
      search.setKeyword(keyword);
      vi.advanceTimersByTime(MENTION_SEARCH_DELAY_MS - 1);
    }
    expect(requests).toHaveLength(0);
    vi.advanceTimersByTime(1);
    expect(requests.map((r) => r.keyword)).toEqual(['ann']);

    search.setKeyword('anna');
    vi.advanceTimersByTime(MENTION_SEARCH_DELAY_MS);
    expect(requests[0].signal.aborted).toBe(true);
    // The stale answer arrives late and is ignored.
    requests[0].answer.resolve([{ id: 'old', name: 'Old', kind: 'member' }]);
    await vi.runAllTimersAsync();
    expect(search.getState().status).toBe('loading');
    requests[1].answer.resolve([{ id: 'u1', name: 'Anna', kind: 'member' }]);
    await vi.runAllTimersAsync();
    expect(search.getState()).toEqual({
      status: 'ready',
      keyword: 'anna',
      results: [{ id: 'u1', name: 'Anna', kind: 'member' }],
    });

    search.setKeyword(null);
    expect(search.getState().status).toBe('idle');
  });

  it('reports a failed search as an error with no rows', async () => {
    const search = new MentionSearch(() => Promise.reject(new Error('down')), globalScheduler);
    search.setKeyword('x');
    await vi.runAllTimersAsync();
    expect(search.getState()).toEqual({ status: 'error', keyword: 'x', results: [] });
  });
});

describe('readMentionCandidates', () => {
  it('reads the search answer, skips rows without an id or of an unknown type', () => {
    const answer = {
      success: true,
      candidates: [
        {
          id: 'u1',
          name: 'Ann',
          handle: 'ann',
          email: 'ann@x.org',
          picture: 'https://a/1',
          resultType: 'MEMBER',
          isMember: true,
        },
        { id: 'u2', name: 'Bo', handle: '', resultType: 'WS' },
        { id: 'c3', email: 'cy@x.org', resultType: 'CONTACT' },
        { id: 'u4', name: 'Dee', resultType: 'SOMETHING_ELSE' },
        { name: 'no id', resultType: 'MEMBER' },
        'junk',
      ],
    };
    expect(readMentionCandidates(answer)).toEqual([
      {
        id: 'u1',
        name: 'Ann',
        handle: 'ann',
        email: 'ann@x.org',
        avatarUrl: 'https://a/1',
        kind: 'member',
      },
      { id: 'u2', name: 'Bo', kind: 'workspace' },
      { id: 'c3', name: 'cy@x.org', email: 'cy@x.org', kind: 'contact' },
    ]);
    for (const other of [null, [], { users: answer.candidates }, { candidates: 'x' }]) {
      expect(readMentionCandidates(other)).toEqual([]);
    }
  });
});
