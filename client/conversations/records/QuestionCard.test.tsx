// @vitest-environment jsdom
import { cleanup, fireEvent, screen, within } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { loadLanguageTables } from '../../core/i18n/translationTables';
import { setSessionItem } from '../../core/stores/directAccess';
import { configureStorageBackends } from '../../core/stores/storageBackends';
import { installMemoryStorage, type MemoryStorage } from '../../core/stores/testing';
import type { QuestionField } from '../messages/messageRecord';
import { QuestionCard, type QuestionCardProps } from './QuestionCard';
import { renderInView } from './testing';

let local: MemoryStorage;
let questionNumber = 0;
beforeAll(() => loadLanguageTables('en'));
beforeEach(() => {
  ({ local } = installMemoryStorage());
  setSessionItem('session_currentUser', { id: 'u-me' });
});
afterEach(() => {
  cleanup();
  configureStorageBackends(undefined);
});

function drawCard(props: Partial<QuestionCardProps> = {}) {
  const onAnswer = vi.fn();
  // Each card asks a question of its own: answers are remembered for the whole window.
  const questionId = props.questionId ?? `q-${++questionNumber}`;
  const view = renderInView(
    <QuestionCard
      text="Which plan?"
      triggeringMessageId="m7"
      streaming={false}
      onAnswer={onAnswer}
      {...props}
      questionId={questionId}
    />,
  );
  return { ...view, onAnswer, questionId };
}

const FORM: QuestionField[] = [
  { type: 'text', name: 'title', label: 'Title', default: 'Q3' },
  { type: 'number', name: 'budget', label: 'Budget', placeholder: '0' },
  { type: 'toggle', name: 'public', label: 'Public', default: 'true' },
  {
    type: 'select',
    name: 'tier',
    label: 'Tier',
    options: [
      { value: 'pro', label: 'Pro', description: 'For teams', preview: '**Pro** preview' },
      { value: 'lite', label: 'Lite' },
    ],
  },
  { type: 'radio', name: 'region', label: 'Region', options: ['EU', 'US'], default: 'EU' },
  {
    type: 'chips',
    name: 'tags',
    label: 'Tags',
    options: ['a', 'b', 'c'],
    multi: true,
    required: true,
  },
];

describe('the agent question card', () => {
  it('answers once with an option, and repeats the answer instead of asking again', () => {
    const { onAnswer, questionId } = drawCard({
      options: ['Basic', { value: 'x', label: 'Extended' }],
    });
    fireEvent.click(screen.getByRole('button', { name: 'Extended' }));
    expect(onAnswer).toHaveBeenCalledWith('m7', 'Extended');
    expect(screen.getByTestId('question-answered').textContent).toBe('You Answered: Extended');
    expect(screen.queryByRole('button', { name: 'Basic' })).toBeNull();
    // Remembered for the user, so the next window or page load shows it answered.
    expect(JSON.parse(local.getItem('u-me:answeredQuestions')!)).toEqual([
      { questionId, answer: 'Extended' },
    ]);
  });

  it('shows a question answered before the page was loaded as answered', () => {
    local.setItem(
      'u-me:answeredQuestions',
      JSON.stringify([{ questionId: 'q-earlier', answer: 'y'.repeat(90) }]),
    );
    const { onAnswer } = drawCard({ questionId: 'q-earlier', options: ['Yes'] });
    expect(screen.getByTestId('question-answered').textContent).toBe(
      `You Answered: ${'y'.repeat(80)}...`,
    );
    expect(screen.queryByRole('button', { name: 'Yes' })).toBeNull();
    expect(onAnswer).not.toHaveBeenCalled();
  });

  it('sends a free answer with Enter once it holds more than spaces', () => {
    const { onAnswer } = drawCard();
    const field = screen.getByTestId('question-answer-input');
    const send = screen.getByRole('button', { name: 'Send' }) as HTMLButtonElement;
    fireEvent.change(field, { target: { value: '   ' } });
    expect(send.disabled).toBe(true);
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(onAnswer).not.toHaveBeenCalled();
    fireEvent.change(field, { target: { value: '  next week ' } });
    expect(send.disabled).toBe(false);
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(onAnswer).toHaveBeenCalledWith('m7', 'next week');
  });

  it('sends a form once its required chips are chosen, as JSON by field name', () => {
    const { onAnswer } = drawCard({ fields: FORM });
    const submit = screen.getByTestId('question-submit') as HTMLButtonElement;
    expect(submit.disabled).toBe(true);
    expect(
      within(screen.getByTestId('question-field-tags')).getByLabelText('Required'),
    ).toBeTruthy();

    const budget = within(screen.getByTestId('question-field-budget')).getByRole('textbox');
    fireEvent.change(budget, { target: { value: '12' } });
    fireEvent.change(budget, { target: { value: '12x' } }); // refused: not a number
    fireEvent.change(budget, { target: { value: '12.5' } });
    expect((budget as HTMLInputElement).value).toBe('12.5');

    fireEvent.click(screen.getByRole('button', { name: 'Pro' }));
    expect(screen.getByText('For teams')).toBeTruthy();
    expect(screen.getByTestId('question-preview').textContent).toContain('**Pro** preview');

    fireEvent.click(screen.getByRole('button', { name: 'b' }));
    fireEvent.click(screen.getByRole('button', { name: 'c' }));
    fireEvent.click(screen.getByRole('radio', { name: 'US' }));
    fireEvent.click(screen.getByRole('switch'));
    expect(submit.disabled).toBe(false);
    fireEvent.click(submit);

    expect(onAnswer).toHaveBeenCalledTimes(1);
    const [triggering, answer] = onAnswer.mock.calls[0]!;
    expect(triggering).toBe('m7');
    expect(JSON.parse(answer)).toEqual({
      title: 'Q3',
      budget: 12.5,
      public: false,
      tier: 'pro',
      region: 'US',
      tags: ['b', 'c'],
    });
    expect(screen.getByTestId('question-answered').textContent).toMatch(/^You Answered: \{"title"/);
  });
});
