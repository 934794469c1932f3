import { useId, type ComponentPropsWithRef, type ReactNode } from 'react';
import styles from './Field.module.css';

/**
 * A labelled control with an optional hint and error. `children` receives the id and the
 * description ids to put on the control, so label, hint and error are tied to it.
 */
export function Field({
  label,
  hint,
  error,
  children,
}: {
  label: string;
  hint?: ReactNode;
  error?: string | null;
  children: (control: {
    id: string;
    'aria-describedby'?: string;
    'aria-invalid'?: true;
  }) => ReactNode;
}) {
  const id = useId();
  const hintId = `${id}-hint`;
  const errorId = `${id}-error`;
  const describedBy = [hint ? hintId : '', error ? errorId : ''].filter(Boolean).join(' ');
  return (
    <div className={styles.field}>
      <label htmlFor={id} className={styles.label}>
        {label}
      </label>
      {children({
        id,
        ...(describedBy ? { 'aria-describedby': describedBy } : {}),
        ...(error ? { 'aria-invalid': true as const } : {}),
      })}
      {hint && !error && (
        <span id={hintId} className={styles.hint}>
          {hint}
        </span>
      )}
      {error && (
        <span id={errorId} role="alert" className={styles.error}>
          {error}
        </span>
      )}
    </div>
  );
}

/** A caption over a read-only value, laid out like a field. */
export function ValueField({ label, children }: { label: string; children: ReactNode }) {
  const id = useId();
  return (
    <div className={styles.field} role="group" aria-labelledby={id}>
      <span id={id} className={styles.label}>
        {label}
      </span>
      <span>{children}</span>
    </div>
  );
}

export function TextInput({ className, ...rest }: ComponentPropsWithRef<'input'>) {
  return <input className={`${styles.control} ${className ?? ''}`} {...rest} />;
}

export function Select({ className, ...rest }: ComponentPropsWithRef<'select'>) {
  return <select className={`${styles.control} ${className ?? ''}`} {...rest} />;
}

/** A check box or radio button with its text and an optional description under it. */
export function Choice({
  type,
  title,
  description,
  ...input
}: Omit<ComponentPropsWithRef<'input'>, 'type' | 'title'> & {
  type: 'checkbox' | 'radio';
  title: ReactNode;
  description?: ReactNode;
}) {
  return (
    <label className={styles.choice}>
      <input type={type} {...input} />
      <span className={styles.choiceText}>
        <span className={styles.choiceTitle}>{title}</span>
        {description && <span className={styles.hint}>{description}</span>}
      </span>
    </label>
  );
}

/** A group of choices under a heading. */
export function ChoiceGroup({
  legend,
  disabled,
  testId,
  children,
}: {
  legend: string;
  disabled?: boolean;
  testId?: string;
  children: ReactNode;
}) {
  return (
    <fieldset className={styles.fieldset} disabled={disabled} data-testid={testId}>
      <legend className={styles.legend}>{legend}</legend>
      <div className={styles.choices}>{children}</div>
    </fieldset>
  );
}

/** A text input and its button on one line. */
export function InlineControls({ children }: { children: ReactNode }) {
  return <div className={styles.inline}>{children}</div>;
}
