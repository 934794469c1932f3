import { useId, useState, type KeyboardEvent, type ReactNode } from 'react';
import styles from './PeopleField.module.css';

export interface PeopleSuggestion {
  key: string;
  title: string;
  subtitle?: string;
  onChoose: () => void;
}

/**
 * A text field with a list of people under it (a combobox): arrows move through the list, Enter
 * chooses the highlighted one or else hands the text to `onEnter`, Escape closes the list. The
 * list shows while the field has focus and text.
 */
export function PeopleField({
  value,
  onChange,
  onEnter,
  onSpace,
  onFocusChange,
  suggestions,
  label,
  placeholder,
  leading,
  testId,
  disabled,
}: {
  value: string;
  onChange: (text: string) => void;
  onEnter: () => void;
  /** A space typed at the end of the text; answer true to take it (the text is an address). */
  onSpace?: () => boolean;
  onFocusChange?: (focused: boolean) => void;
  suggestions: readonly PeopleSuggestion[];
  label: string;
  placeholder?: string;
  /** Drawn in the field's box before the input (a label, chips). */
  leading?: ReactNode;
  testId?: string;
  disabled?: boolean;
}) {
  const listId = useId();
  const [focused, setFocused] = useState(false);
  const [active, setActive] = useState(0);
  const [closed, setClosed] = useState(false);
  const open = focused && !closed && value.trim() !== '' && suggestions.length > 0;
  const current = Math.min(active, suggestions.length - 1);

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      setClosed(false);
      const step = event.key === 'ArrowDown' ? 1 : -1;
      setActive((i) => (Math.min(i, suggestions.length - 1) + step + suggestions.length) % Math.max(1, suggestions.length));
    } else if (event.key === 'Enter') {
      event.preventDefault();
      if (open && suggestions[current]) suggestions[current].onChoose();
      else onEnter();
      setActive(0);
    } else if (event.key === 'Escape' && open) {
      event.preventDefault();
      event.stopPropagation();
      setClosed(true);
    } else if (event.key === ' ' && onSpace?.()) {
      event.preventDefault();
    }
  };

  return (
    <div className={styles.wrap} data-testid={testId}>
      <div className={styles.box}>
        {leading}
        <input
          className={styles.input}
          role="combobox"
          aria-label={label}
          aria-expanded={open}
          aria-controls={listId}
          aria-autocomplete="list"
          aria-activedescendant={open ? `${listId}-${current}` : undefined}
          placeholder={placeholder}
          value={value}
          disabled={disabled}
          onChange={(event) => {
            setClosed(false);
            setActive(0);
            onChange(event.target.value);
          }}
          onKeyDown={onKeyDown}
          onFocus={() => {
            setFocused(true);
            onFocusChange?.(true);
          }}
          onBlur={() => {
            setFocused(false);
            onFocusChange?.(false);
          }}
        />
      </div>
      {open && (
        <ul className={styles.list} id={listId} role="listbox" aria-label={label}>
          {suggestions.map((s, i) => (
            <li
              key={s.key}
              id={`${listId}-${i}`}
              role="option"
              aria-selected={i === current}
              className={styles.option}
              // Chosen before the field loses focus, which would close the list.
              onMouseDown={(event) => {
                event.preventDefault();
                s.onChoose();
                setActive(0);
              }}
              onMouseEnter={() => setActive(i)}
            >
              <span className={styles.title}>{s.title}</span>
              {s.subtitle && <span className={styles.subtitle}>{s.subtitle}</span>}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
