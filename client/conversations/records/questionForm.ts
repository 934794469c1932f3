import type { QuestionField, QuestionOption } from '../messages/messageRecord';

export type FieldValue = string | number | boolean | string[];
export type FormValues = Record<string, FieldValue>;

export interface NormalisedOption {
  value: string;
  label: string;
  description?: string;
  preview?: string;
}

/** An option as the form uses it: a bare string is its own value and label. */
export function normaliseOption(option: QuestionOption): NormalisedOption {
  if (typeof option === 'string') return { value: option, label: option };
  return {
    value: String(option.value ?? ''),
    label: String(option.label ?? option.value ?? ''),
    ...(typeof option.description === 'string' ? { description: option.description } : {}),
    ...(typeof option.preview === 'string' ? { preview: option.preview } : {}),
  };
}

export function fieldOptions(field: QuestionField): NormalisedOption[] {
  return Array.isArray(field.options) ? field.options.map(normaliseOption) : [];
}

function initialValue(field: QuestionField): FieldValue {
  const given = field.default;
  switch (field.type) {
    case 'toggle':
      return given === true || given === 'true';
    case 'chips':
      if (Array.isArray(given)) return given.map(String);
      if (typeof given === 'string') {
        return given
          .split(',')
          .map((value) => value.trim())
          .filter(Boolean);
      }
      return [];
    case 'number': {
      if (given === undefined || given === null || given === '') return '';
      const number = Number(given);
      return Number.isFinite(number) ? number : '';
    }
    default:
      return given === undefined || given === null ? '' : String(given);
  }
}

/** The values a form starts with, by field name. */
export function initialFormValues(fields: readonly QuestionField[]): FormValues {
  const values: FormValues = {};
  for (const field of fields) values[field.name] = initialValue(field);
  return values;
}

/** What a number field accepts while typing: an optional minus, digits, a point and digits. */
export const NUMBER_INPUT_PATTERN = /^-?\d*\.?\d*$/;

export function acceptsNumberInput(text: string): boolean {
  return NUMBER_INPUT_PATTERN.test(text);
}

/** The number a number field holds; typing in progress ("-", "3.") counts as what it reads so far. */
function numberOf(value: FieldValue | undefined): number | undefined {
  if (typeof value === 'number') return Number.isFinite(value) ? value : undefined;
  if (typeof value !== 'string') return undefined;
  const number = Number.parseFloat(value);
  return Number.isFinite(number) ? number : undefined;
}

function hasValue(field: QuestionField, value: FieldValue | undefined): boolean {
  if (field.type === 'number') return numberOf(value) !== undefined;
  if (value === undefined || value === '') return false;
  if (Array.isArray(value)) return value.length > 0;
  return true;
}

/** Every required field holds a value that is neither empty nor an empty list. */
export function canSubmitForm(fields: readonly QuestionField[], values: FormValues): boolean {
  return fields.every((field) => !field.required || hasValue(field, values[field.name]));
}

/** The answer a form sends: the JSON text of its values by field name. */
export function formAnswer(fields: readonly QuestionField[], values: FormValues): string {
  const answer: FormValues = {};
  for (const field of fields) {
    const value = values[field.name] ?? initialValue(field);
    answer[field.name] = field.type === 'number' ? (numberOf(value) ?? '') : value;
  }
  return JSON.stringify(answer);
}

/** A chips field's value after pressing one option. */
export function toggleChip(
  current: FieldValue | undefined,
  value: string,
  multi: boolean,
): string[] {
  const list = Array.isArray(current) ? current : [];
  if (list.includes(value)) return list.filter((entry) => entry !== value);
  return multi ? [...list, value] : [value];
}

/** Whether any option of any field carries a preview (the form then shows a preview pane). */
export function formHasPreviews(fields: readonly QuestionField[]): boolean {
  return fields.some((field) => fieldOptions(field).some((option) => option.preview));
}

/** How long an answer may be when the card repeats it. */
export const ANSWER_ECHO_LENGTH = 80;

export function answerEcho(answer: string): string {
  return answer.length > ANSWER_ECHO_LENGTH ? `${answer.slice(0, ANSWER_ECHO_LENGTH)}...` : answer;
}
