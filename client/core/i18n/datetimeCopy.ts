import { i18n } from './i18nInstance';

/** The English of the relative labels, used whenever a table lacks the key. */
export const defaultDatetimeCopy = {
  today: 'Today',
  yesterday: 'Yesterday',
  justNow: 'Just now',
  dateAtTime: '{{date}} at {{time}}',
  editedAt: '(Edited at {{dateTime}})',
} as const;

export function todayLabel(language: string): string {
  return i18n.t('dateTime.today', { lng: language, defaultValue: defaultDatetimeCopy.today });
}

export function yesterdayLabel(language: string): string {
  return i18n.t('dateTime.yesterday', {
    lng: language,
    defaultValue: defaultDatetimeCopy.yesterday,
  });
}

export function justNowLabel(language: string): string {
  return i18n.t('dateTime.justNow', { lng: language, defaultValue: defaultDatetimeCopy.justNow });
}

export function dateAtTime(language: string, date: string, time: string): string {
  return i18n.t('dateTime.dateAtTime', {
    lng: language,
    defaultValue: defaultDatetimeCopy.dateAtTime,
    date,
    time,
  });
}

export function editedAt(language: string, dateTime: string): string {
  return i18n.t('dateTime.editedAt', {
    lng: language,
    defaultValue: defaultDatetimeCopy.editedAt,
    dateTime,
  });
}
