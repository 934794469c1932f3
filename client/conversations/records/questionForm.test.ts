import { describe, expect, it } from 'vitest';
import type { QuestionField } from '../messages/messageRecord';
import {
  acceptsNumberInput,
  answerEcho,
  canSubmitForm,
  formAnswer,
  initialFormValues,
  toggleChip,
} from './questionForm';

const field = (type: string, fields: Partial<QuestionField> = {}): QuestionField => ({
  type,
  name: type,
  label: type,
  ...fields,
});

describe('question forms', () => {
  it.each<[string, QuestionField, unknown]>([
    ['a toggle given "true"', field('toggle', { default: 'true' }), true],
    ['a toggle given anything else', field('toggle', { default: 'yes' }), false],
    ['chips given a list', field('chips', { default: ['a', 'b'] }), ['a', 'b']],
    ['chips given a comma list', field('chips', { default: ' a, b ,,c' }), ['a', 'b', 'c']],
    ['chips given nothing', field('chips'), []],
    ['a number given text', field('number', { default: '42.5' }), 42.5],
    ['a number given nothing', field('number', { default: '' }), ''],
    ['text given a default', field('text', { default: 'hi' }), 'hi'],
    ['a select given nothing', field('select'), ''],
  ])('start %s', (_name, given, expected) => {
    expect(initialFormValues([given])[given.name]).toEqual(expected);
  });

  it.each([
    ['', true],
    ['-', true],
    ['-12.5', true],
    ['.5', true],
    ['3.', true],
    ['1e3', false],
    ['12a', false],
    ['1.2.3', false],
    ['+1', false],
    ['--1', false],
  ])('a number field takes %j: %s', (typed, accepted) => {
    expect(acceptsNumberInput(typed)).toBe(accepted);
  });

  it('cannot be sent until every required field has a value', () => {
    const fields = [
      field('chips', { required: true, options: ['a', 'b'], multi: true }),
      field('number', { required: true }),
      field('text'),
    ];
    let values = initialFormValues(fields);
    expect(canSubmitForm(fields, values)).toBe(false);
    values = { ...values, chips: toggleChip(values.chips, 'a', true), number: '-' };
    // A minus sign alone is no number yet.
    expect(canSubmitForm(fields, values)).toBe(false);
    values = { ...values, number: '-3.' };
    expect(canSubmitForm(fields, values)).toBe(true);
    // Taking the only chip away empties the list again.
    expect(canSubmitForm(fields, { ...values, chips: toggleChip(values.chips, 'a', true) })).toBe(
      false,
    );
    expect(JSON.parse(formAnswer(fields, values))).toEqual({ chips: ['a'], number: -3, text: '' });
  });

  it('chips take one choice, or several when the field allows it', () => {
    expect(toggleChip(['a'], 'b', false)).toEqual(['b']);
    expect(toggleChip(['a'], 'b', true)).toEqual(['a', 'b']);
    expect(toggleChip(['a', 'b'], 'a', true)).toEqual(['b']);
  });

  it('repeats an answer up to 80 characters', () => {
    expect(answerEcho('x'.repeat(80))).toBe('x'.repeat(80));
    expect(answerEcho('y'.repeat(81))).toBe(`${'y'.repeat(80)}...`);
  });
});
