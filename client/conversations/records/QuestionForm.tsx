import { useId, useMemo, useState, type FormEvent } from 'react';
import { useTranslation } from '../../core/i18n/useTranslation';
import { Button, TextInput } from '../../core/ui';
import type { QuestionField } from '../messages/messageRecord';
import { MessageTextBlock } from './MessageTextBlock';
import {
  acceptsNumberInput,
  canSubmitForm,
  fieldOptions,
  formAnswer,
  formHasPreviews,
  initialFormValues,
  toggleChip,
  type FieldValue,
  type FormValues,
  type NormalisedOption,
} from './questionForm';
import styles from './QuestionCard.module.css';

interface FieldProps {
  field: QuestionField;
  value: FieldValue | undefined;
  onChange(value: FieldValue): void;
  /** An option was chosen or pointed at: the preview pane shows it. */
  onPreview(option: NormalisedOption): void;
}

function FieldLabel({
  field,
  htmlFor,
  id,
}: {
  field: QuestionField;
  htmlFor?: string;
  id: string;
}) {
  const { t } = useTranslation('chats');
  const text = field.label || field.name;
  return (
    <label className={styles.label} htmlFor={htmlFor} id={id}>
      {text}
      {field.required && (
        <span className={styles.required} aria-label={t('question.required')}>
          *
        </span>
      )}
    </label>
  );
}

function OptionButtons({
  field,
  value,
  onChange,
  onPreview,
  labelId,
}: FieldProps & { labelId: string }) {
  const options = fieldOptions(field);
  const chips = field.type === 'chips';
  const chosen = (option: NormalisedOption) =>
    chips ? Array.isArray(value) && value.includes(option.value) : value === option.value;
  const described = options.find((option) => option.value === value)?.description;
  return (
    <>
      <div className={styles.options} role="group" aria-labelledby={labelId}>
        {options.map((option) => (
          <button
            key={option.value}
            type="button"
            className={`${styles.chip} ${chosen(option) ? styles.chipOn : ''}`}
            aria-pressed={chosen(option)}
            onMouseEnter={() => onPreview(option)}
            onFocus={() => onPreview(option)}
            onClick={() => {
              onPreview(option);
              onChange(
                chips ? toggleChip(value, option.value, field.multi === true) : option.value,
              );
            }}
          >
            {option.label}
          </button>
        ))}
      </div>
      {!chips && described && <p className={styles.description}>{described}</p>}
    </>
  );
}

function RadioField({
  field,
  value,
  onChange,
  onPreview,
  labelId,
}: FieldProps & { labelId: string }) {
  const name = useId();
  return (
    <div className={styles.radios} role="radiogroup" aria-labelledby={labelId}>
      {fieldOptions(field).map((option) => (
        <label key={option.value} className={styles.radio} onMouseEnter={() => onPreview(option)}>
          <input
            type="radio"
            name={name}
            value={option.value}
            checked={value === option.value}
            onChange={() => {
              onPreview(option);
              onChange(option.value);
            }}
          />
          <span>
            {option.label}
            {option.description && <span className={styles.description}>{option.description}</span>}
          </span>
        </label>
      ))}
    </div>
  );
}

function FormField(props: FieldProps) {
  const { field, value, onChange } = props;
  const id = useId();
  const labelId = `${id}-label`;
  let control;
  switch (field.type) {
    case 'toggle':
      control = (
        <input
          id={id}
          type="checkbox"
          role="switch"
          className={styles.switch}
          checked={value === true}
          onChange={(event) => onChange(event.target.checked)}
        />
      );
      break;
    case 'select':
    case 'chips':
      control = <OptionButtons {...props} labelId={labelId} />;
      break;
    case 'radio':
      control = <RadioField {...props} labelId={labelId} />;
      break;
    case 'number':
      control = (
        <TextInput
          id={id}
          inputMode="decimal"
          value={value === undefined ? '' : String(value)}
          placeholder={field.placeholder}
          onChange={(event) => {
            if (acceptsNumberInput(event.target.value)) onChange(event.target.value);
          }}
        />
      );
      break;
    default:
      control = (
        <TextInput
          id={id}
          value={typeof value === 'string' ? value : ''}
          placeholder={field.placeholder}
          onChange={(event) => onChange(event.target.value)}
        />
      );
  }
  const labelledById = field.type === 'select' || field.type === 'chips' || field.type === 'radio';
  return (
    <div className={styles.field} data-testid={`question-field-${field.name}`}>
      <FieldLabel field={field} id={labelId} htmlFor={labelledById ? undefined : id} />
      {control}
    </div>
  );
}

/** The agent's question as a form; its answer is the JSON text of the values by field name. */
export function QuestionForm({
  fields,
  onSubmit,
}: {
  fields: readonly QuestionField[];
  onSubmit(answer: string): void;
}) {
  const { t } = useTranslation('chats');
  const [values, setValues] = useState<FormValues>(() => initialFormValues(fields));
  const [preview, setPreview] = useState<NormalisedOption>();
  const withPreviews = useMemo(() => formHasPreviews(fields), [fields]);
  const ready = canSubmitForm(fields, values);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (ready) onSubmit(formAnswer(fields, values));
  };

  return (
    <form className={withPreviews ? styles.formWithPreview : styles.form} onSubmit={submit}>
      <div className={styles.fields}>
        {fields.map((field) => (
          <FormField
            key={field.name}
            field={field}
            value={values[field.name]}
            onChange={(value) => setValues((current) => ({ ...current, [field.name]: value }))}
            onPreview={setPreview}
          />
        ))}
        <div>
          <Button type="submit" variant="primary" disabled={!ready} data-testid="question-submit">
            {t('question.submit')}
          </Button>
        </div>
      </div>
      {withPreviews && (
        <aside className={styles.preview} data-testid="question-preview" aria-live="polite">
          {preview?.preview ? (
            <MessageTextBlock text={preview.preview} />
          ) : (
            <p className={styles.description}>{t('question.previewHint')}</p>
          )}
        </aside>
      )}
    </form>
  );
}
