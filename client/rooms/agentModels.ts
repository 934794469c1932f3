import type { Translate } from './translate';

export interface ModelOption {
  /** Agent model key, as stored in a room's settings and sent with messages. */
  value: string;
  /** Tier name, shown as it is in every language. */
  label: string;
}

/** The agent models a room may default to, in the order choices list them. */
export const MODEL_OPTIONS: readonly ModelOption[] = [
  { value: 'nimbrelagent-pro', label: 'Pro' },
  { value: 'nimbrelagent-lite', label: 'Lite' },
  { value: 'nimbrelagent-max', label: 'Max' },
];

export const DEFAULT_MODEL = 'nimbrelagent-pro';

export function isValidModel(value: unknown): value is string {
  return MODEL_OPTIONS.some((option) => option.value === value);
}

/** A stored or typed key when it names a model, else the default one. */
export function modelOrDefault(value: unknown): string {
  return isValidModel(value) ? value : DEFAULT_MODEL;
}

/** The line under a model's name in a choice. */
export function getModelDescription(t: Translate, value: string): string {
  switch (value) {
    case 'nimbrelagent-pro':
      return t('rooms:models.proDescription');
    case 'nimbrelagent-lite':
      return t('rooms:models.liteDescription');
    case 'nimbrelagent-max':
      return t('rooms:models.maxDescription');
    default:
      return '';
  }
}
