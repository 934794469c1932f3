import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { setSessionItem } from '../../core/stores/directAccess';
import { configureStorageBackends } from '../../core/stores/storageBackends';
import { installMemoryStorage, type MemoryStorage } from '../../core/stores/testing';
import { answerOf, MAX_ANSWERED_QUESTIONS, rememberAnswer } from './answeredQuestions';

let local: MemoryStorage;
beforeEach(() => {
  ({ local } = installMemoryStorage());
  setSessionItem('session_currentUser', { id: 'u1' });
});
afterEach(() => configureStorageBackends(undefined));

describe('answered questions', () => {
  it('are kept per user in storage, at most 200, the oldest forgotten first', () => {
    for (let i = 0; i <= MAX_ANSWERED_QUESTIONS; i++) rememberAnswer(`q${i}`, `a${i}`);
    const stored = JSON.parse(local.getItem('u1:answeredQuestions')!) as { questionId: string }[];
    expect(stored).toHaveLength(MAX_ANSWERED_QUESTIONS);
    expect(stored[0].questionId).toBe('q1');
    expect(answerOf(`q${MAX_ANSWERED_QUESTIONS}`)).toBe(`a${MAX_ANSWERED_QUESTIONS}`);

    setSessionItem('session_currentUser', { id: 'u2' });
    expect(local.getItem('u2:answeredQuestions')).toBeNull();
    rememberAnswer('q-b', 'b');
    expect(JSON.parse(local.getItem('u2:answeredQuestions')!)).toEqual([
      { questionId: 'q-b', answer: 'b' },
    ]);
  });

  it('survive a reload of the page (what another window wrote is read back)', () => {
    local.setItem(
      'u1:answeredQuestions',
      JSON.stringify([{ questionId: 'q9', answer: 'yes' }, 'junk']),
    );
    expect(answerOf('q9')).toBe('yes');
  });
});
