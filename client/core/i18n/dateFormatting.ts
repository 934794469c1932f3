import {
  format,
  isSameDay as sameCalendarDay,
  isSameMinute,
  isSameWeek,
  isSameYear,
  isValid,
  subDays,
} from 'date-fns';
import { getDateLocale } from './dateLocale';
import { dateAtTime, editedAt, justNowLabel, todayLabel, yesterdayLabel } from './datetimeCopy';
import { getCurrentLanguage } from './languageController';

/** Anything the platform's date parser accepts; usually ISO 8601 text from the service. */
export type Timestamp = string | number | Date;

const LOG_PREFIX = '[DateTime]';
// The week that "this week" means starts on Sunday in every language, as the lists expect.
const WEEK_STARTS_ON = 0;

class InvalidTimestampError extends Error {
  constructor(value: Timestamp) {
    super(`Invalid timestamp: ${String(value)}`);
  }
}

function parse(value: Timestamp): Date {
  const date = value instanceof Date ? value : new Date(value);
  if (!isValid(date)) throw new InvalidTimestampError(value);
  return date;
}

type Period = 'today' | 'week' | 'year' | 'older';

function periodOf(date: Date, now: Date): Period {
  if (sameCalendarDay(date, now)) return 'today';
  if (isSameWeek(date, now, { weekStartsOn: WEEK_STARTS_ON })) return 'week';
  if (isSameYear(date, now)) return 'year';
  return 'older';
}

/** Runs a formatter; a value it cannot format is logged and handed back as it came. */
function guarded(
  errorText: string,
  value: Timestamp,
  formatter: (date: Date, language: string) => string,
  language: string,
): string {
  try {
    return formatter(parse(value), language);
  } catch (error) {
    console.error(LOG_PREFIX, errorText, value, error);
    return String(value);
  }
}

const fmt = (date: Date, pattern: string, language: string) =>
  format(date, pattern, { locale: getDateLocale(language) });

const time = (date: Date, language: string) => fmt(date, 'p', language);

/** Lists: time today, weekday this week, "MMM do" this year, "MMM yyyy" before. */
export function formatTimestamp(value: Timestamp, language: string = getCurrentLanguage()): string {
  return guarded('Error formatting timestamp:', value, formatListDate, language);
}

function formatListDate(date: Date, language: string): string {
  switch (periodOf(date, new Date())) {
    case 'today':
      return time(date, language);
    case 'week':
      return fmt(date, 'EEEE', language);
    case 'year':
      return fmt(date, 'MMM do', language);
    case 'older':
      return fmt(date, 'MMM yyyy', language);
  }
}

/** Messages: "Just now" within the same clock minute, then as lists but with the full year. */
export function formatTimestampToRelative(
  value: Timestamp,
  language: string = getCurrentLanguage(),
): string {
  return guarded(
    'Error formatting timestamp to relative:',
    value,
    (date) => {
      const now = new Date();
      switch (periodOf(date, now)) {
        case 'today':
          return isSameMinute(date, now) ? justNowLabel(language) : time(date, language);
        case 'week':
          return fmt(date, 'EEEE', language);
        case 'year':
          return fmt(date, 'MMM do', language);
        case 'older':
          return fmt(date, 'MMM do, yyyy', language);
      }
    },
    language,
  );
}

function dateAndTime(date: Date, language: string): string {
  let day: string;
  switch (periodOf(date, new Date())) {
    case 'today':
      day = todayLabel(language);
      break;
    case 'week':
      day = fmt(date, 'EEEE', language);
      break;
    case 'year':
      day = fmt(date, 'MMM do', language);
      break;
    case 'older':
      day = fmt(date, 'MMM do, yyyy', language);
      break;
  }
  return dateAtTime(language, day, time(date, language));
}

/** Details: the day (relative when recent) followed by the time. */
export function formatTimestampToDateAndTime(
  value: Timestamp,
  language: string = getCurrentLanguage(),
): string {
  return guarded('Error formatting timestamp to date and time:', value, dateAndTime, language);
}

export function formatTimestampToTime(
  value: Timestamp,
  language: string = getCurrentLanguage(),
): string {
  return guarded('Error formatting timestamp to time:', value, time, language);
}

/** Day separators: "Today", "Yesterday" (even across a week or year boundary), then the date. */
export function formatTimestampToDateLabel(
  value: Timestamp,
  language: string = getCurrentLanguage(),
): string {
  return guarded(
    'Error formatting timestamp to date label:',
    value,
    (date) => {
      const now = new Date();
      if (sameCalendarDay(date, now)) return todayLabel(language);
      if (sameCalendarDay(date, subDays(now, 1))) return yesterdayLabel(language);
      if (isSameYear(date, now)) return fmt(date, 'EEEE, MMMM do', language);
      return fmt(date, 'MMMM do, yyyy', language);
    },
    language,
  );
}

export function formatTimestampToShortDateAndTime(
  value: Timestamp,
  language: string = getCurrentLanguage(),
): string {
  return guarded(
    'Error formatting timestamp to short date and time:',
    value,
    (date) => fmt(date, 'MMM d, h:mm a', language),
    language,
  );
}

export function formatTimestampToRunDetailDateTime(
  value: Timestamp,
  language: string = getCurrentLanguage(),
): string {
  return guarded(
    'Error formatting timestamp to run detail date time:',
    value,
    // "at" comes from the tables so the fixed pattern reads naturally in every language.
    (date) =>
      dateAtTime(language, fmt(date, 'MMM d, yyyy', language), fmt(date, 'h:mm a', language)),
    language,
  );
}

/** As `formatTimestamp`, for a date value; the empty text for an invalid date. */
export function formatDate(date: Date, language: string = getCurrentLanguage()): string {
  if (!(date instanceof Date) || !isValid(date)) return '';
  return guarded('Error formatting date:', date, formatListDate, language);
}

/**
 * "(Edited at …)": the time alone when the caller knows the edit was on the message's day,
 * otherwise the day and time.
 */
export function formatEditedAt(
  value: Timestamp,
  sameDay: boolean,
  language: string = getCurrentLanguage(),
): string {
  return guarded(
    'Error formatting edited timestamp:',
    value,
    (date) => editedAt(language, sameDay ? time(date, language) : dateAndTime(date, language)),
    language,
  );
}

/** Whether two timestamps fall on the same local calendar day; false when either is unreadable. */
export function isSameDay(left: Timestamp, right: Timestamp): boolean {
  try {
    return sameCalendarDay(parse(left), parse(right));
  } catch (error) {
    console.error(LOG_PREFIX, 'Error checking if same day:', left, right, error);
    return false;
  }
}

/** Now as ISO 8601 text in UTC, written "+00:00" as the service writes it. */
export function generateTimestamp(now: Date = new Date()): string {
  return now.toISOString().replace(/Z$/, '+00:00');
}
