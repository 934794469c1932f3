import { useSyncExternalStore } from 'react';
import { createUserStore, type StoreCodec } from '../../core/stores/createStore';
import { ANSWERED_QUESTIONS_KEY } from '../../core/stores/storeKeys';

/** Answers remembered; the oldest is forgotten first. */
export const MAX_ANSWERED_QUESTIONS = 200;

export interface AnsweredQuestion {
  questionId: string;
  answer: string;
}

const NONE: readonly AnsweredQuestion[] = Object.freeze([]);

function isAnswered(value: unknown): value is AnsweredQuestion {
  if (typeof value !== 'object' || value === null) return false;
  const entry = value as Partial<AnsweredQuestion>;
  return typeof entry.questionId === 'string' && typeof entry.answer === 'string';
}

const codec: StoreCodec<readonly AnsweredQuestion[]> = {
  decode: (stored) => (Array.isArray(stored) ? stored.filter(isAnswered) : NONE),
};

/**
 * The agent questions this user answered, kept across reloads so that a question card redrawn
 * later (or in another window) does not offer to answer again.
 */
export const AnsweredQuestionsStore = createUserStore(ANSWERED_QUESTIONS_KEY, codec);

// Also in memory: answers given while no user is known yet still hold for this window.
let inMemory: readonly AnsweredQuestion[] = NONE;

function withAnswer(
  list: readonly AnsweredQuestion[],
  questionId: string,
  answer: string,
): AnsweredQuestion[] {
  const others = list.filter((entry) => entry.questionId !== questionId);
  return [...others, { questionId, answer }].slice(-MAX_ANSWERED_QUESTIONS);
}

export function answerOf(questionId: string): string | undefined {
  const stored = AnsweredQuestionsStore.get().find((entry) => entry.questionId === questionId);
  return stored?.answer ?? inMemory.find((entry) => entry.questionId === questionId)?.answer;
}

export function rememberAnswer(questionId: string, answer: string): void {
  inMemory = withAnswer(inMemory, questionId, answer);
  AnsweredQuestionsStore.set(withAnswer(AnsweredQuestionsStore.get(), questionId, answer));
  for (const listener of [...memoryListeners]) listener();
}

const memoryListeners = new Set<() => void>();

function subscribe(listener: () => void): () => void {
  memoryListeners.add(listener);
  const stopStore = AnsweredQuestionsStore.subscribe(listener);
  return () => {
    memoryListeners.delete(listener);
    stopStore();
  };
}

/** The answer given to the question, redrawn when one is given. */
export function useAnsweredQuestion(questionId: string | undefined): string | undefined {
  return useSyncExternalStore(subscribe, () => (questionId ? answerOf(questionId) : undefined));
}
