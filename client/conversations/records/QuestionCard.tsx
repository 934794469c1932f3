import { useState, type KeyboardEvent } from 'react';
import { useTranslation } from '../../core/i18n/useTranslation';
import { Button, InlineControls, TextInput } from '../../core/ui';
import { rememberAnswer, useAnsweredQuestion } from '../messages/answeredQuestions';
import type { QuestionField, QuestionOption } from '../messages/messageRecord';
import { MessageTextBlock } from './MessageTextBlock';
import { QuestionForm } from './QuestionForm';
import { answerEcho, normaliseOption } from './questionForm';
import styles from './QuestionCard.module.css';

export interface QuestionCardProps {
  text: string;
  questionId?: string;
  options?: QuestionOption[];
  fields?: QuestionField[];
  /** The user's message the agent asks about; the answer goes back under it. */
  triggeringMessageId?: string | null;
  streaming: boolean;
  onAnswer(triggeringMessageId: string, answer: string): void;
}

/**
 * A question of the agent: its options as buttons and a free answer, or a form. Answered once:
 * the answer is remembered by question id (across reloads and windows), so a card drawn again
 * shows the answer instead of asking a second time.
 */
export function QuestionCard({
  text,
  questionId,
  options,
  fields,
  triggeringMessageId,
  streaming,
  onAnswer,
}: QuestionCardProps) {
  const { t } = useTranslation('chats');
  const remembered = useAnsweredQuestion(questionId);
  const [given, setGiven] = useState<string>();
  const [draft, setDraft] = useState('');
  const answered = remembered ?? given;

  const answer = (value: string) => {
    const trimmed = value.trim();
    if (!trimmed || answered !== undefined || !triggeringMessageId) return;
    setGiven(trimmed);
    if (questionId) rememberAnswer(questionId, trimmed);
    onAnswer(triggeringMessageId, trimmed);
  };

  if (answered !== undefined) {
    return (
      <div className={styles.answered} data-testid="question-answered">
        {t('question.youAnswered', { answer: answerEcho(answered) })}
      </div>
    );
  }

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== 'Enter' || event.shiftKey || event.nativeEvent.isComposing) return;
    event.preventDefault();
    answer(draft);
  };

  return (
    <section className={styles.card} data-testid="question-card">
      {text && <MessageTextBlock text={text} streaming={streaming} />}
      {fields && fields.length > 0 ? (
        <QuestionForm fields={fields} onSubmit={answer} />
      ) : (
        <>
          {options && options.length > 0 && (
            <div className={styles.options}>
              {options.map((option, index) => {
                const { label } = normaliseOption(option);
                return (
                  <Button key={`${index}:${label}`} onClick={() => answer(label)}>
                    {label}
                  </Button>
                );
              })}
            </div>
          )}
          <InlineControls>
            <TextInput
              value={draft}
              placeholder={t('question.answerPlaceholder')}
              aria-label={t('question.answerPlaceholder')}
              onChange={(event) => setDraft(event.target.value)}
              onKeyDown={onKeyDown}
              data-testid="question-answer-input"
            />
            <Button variant="primary" disabled={!draft.trim()} onClick={() => answer(draft)}>
              {t('question.send')}
            </Button>
          </InlineControls>
        </>
      )}
    </section>
  );
}
