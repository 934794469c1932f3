import { i18n } from '../../core/i18n/i18nInstance';

/** A text of the "messages" namespace outside a component (notices). */
export function translate(key: string, values?: Record<string, string | number>): string {
  return i18n.t(key, { ns: 'messages', ...values });
}
