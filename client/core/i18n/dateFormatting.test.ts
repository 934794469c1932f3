import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  formatDate,
  formatEditedAt,
  formatTimestamp,
  formatTimestampToDateAndTime,
  formatTimestampToDateLabel,
  formatTimestampToRelative,
  formatTimestampToRunDetailDateTime,
  formatTimestampToShortDateAndTime,
  formatTimestampToTime,
  generateTimestamp,
  isSameDay,
} from './dateFormatting';
import { loadTablesWithFallback } from './translationTables';

// The patterns are fixed; only names and ordinals follow the language.
// Local times, so the cases hold in any time zone. Wednesday 18 March 2026, 10:30:20; the week
// (starting Sunday) began on the 15th.
const at = (y: number, mo: number, d: number, h = 9, mi = 0, s = 0) =>
  new Date(y, mo - 1, d, h, mi, s).toISOString();
const NOW = new Date(2026, 2, 18, 10, 30, 20);

const SAME_MINUTE = at(2026, 3, 18, 10, 30, 2);
const PREVIOUS_MINUTE_30S_AGO = at(2026, 3, 18, 10, 29, 50);
const TODAY = at(2026, 3, 18, 9, 5);
const YESTERDAY = at(2026, 3, 17, 9, 0);
const MONDAY = at(2026, 3, 16, 9, 0);
const SUNDAY = at(2026, 3, 15, 9, 0);
const LAST_SATURDAY = at(2026, 3, 14, 9, 0);
const FEBRUARY = at(2026, 2, 3, 9, 0);
const LAST_YEAR = at(2025, 12, 31, 20, 0);

type Case = [
  name: string,
  format: (value: string, language: string) => string,
  value: string,
  en: string,
  de: string,
];

const CASES: Case[] = [
  [
    'relative, same clock minute',
    formatTimestampToRelative,
    SAME_MINUTE,
    'Just now',
    'Gerade eben',
  ],
  [
    'relative, previous minute 30 s ago',
    formatTimestampToRelative,
    PREVIOUS_MINUTE_30S_AGO,
    '10:29 AM',
    '10:29',
  ],
  ['relative, this week', formatTimestampToRelative, MONDAY, 'Monday', 'Montag'],
  ['relative, older', formatTimestampToRelative, LAST_YEAR, 'Dec 31st, 2025', 'Dez. 31., 2025'],
  ['list, today', formatTimestamp, TODAY, '9:05 AM', '09:05'],
  ['list, first day of the week', formatTimestamp, SUNDAY, 'Sunday', 'Sonntag'],
  ['list, this year before this week', formatTimestamp, LAST_SATURDAY, 'Mar 14th', 'März 14.'],
  ['list, this year', formatTimestamp, FEBRUARY, 'Feb 3rd', 'Feb. 3.'],
  ['list, older', formatTimestamp, LAST_YEAR, 'Dec 2025', 'Dez. 2025'],
  [
    'date and time, today',
    formatTimestampToDateAndTime,
    TODAY,
    'Today at 9:05 AM',
    'Heute um 09:05',
  ],
  [
    'date and time, this week',
    formatTimestampToDateAndTime,
    MONDAY,
    'Monday at 9:00 AM',
    'Montag um 09:00',
  ],
  [
    'date and time, older',
    formatTimestampToDateAndTime,
    LAST_YEAR,
    'Dec 31st, 2025 at 8:00 PM',
    'Dez. 31., 2025 um 20:00',
  ],
  ['label, today', formatTimestampToDateLabel, TODAY, 'Today', 'Heute'],
  ['label, yesterday', formatTimestampToDateLabel, YESTERDAY, 'Yesterday', 'Gestern'],
  [
    'label, this year',
    formatTimestampToDateLabel,
    LAST_SATURDAY,
    'Saturday, March 14th',
    'Samstag, März 14.',
  ],
  [
    'label, older',
    formatTimestampToDateLabel,
    LAST_YEAR,
    'December 31st, 2025',
    'Dezember 31., 2025',
  ],
  ['time', formatTimestampToTime, LAST_YEAR, '8:00 PM', '20:00'],
  [
    'short date and time',
    formatTimestampToShortDateAndTime,
    MONDAY,
    'Mar 16, 9:00 AM',
    'März 16, 9:00 vorm.',
  ],
  [
    'run detail',
    formatTimestampToRunDetailDateTime,
    MONDAY,
    'Mar 16, 2026 at 9:00 AM',
    'März 16, 2026 um 9:00 vorm.',
  ],
  [
    'edited the same day',
    (v, l) => formatEditedAt(v, true, l),
    TODAY,
    '(Edited at 9:05 AM)',
    '(Bearbeitet: 09:05)',
  ],
  [
    'edited another day',
    (v, l) => formatEditedAt(v, false, l),
    MONDAY,
    '(Edited at Monday at 9:00 AM)',
    '(Bearbeitet: Montag um 09:00)',
  ],
];

beforeAll(() => Promise.all([loadTablesWithFallback('de'), loadTablesWithFallback('zh-CN')]));
beforeEach(() => {
  vi.useFakeTimers({ now: NOW, toFake: ['Date'] });
});
afterAll(() => {
  vi.useRealTimers();
});

describe('date rules on a fixed clock', () => {
  it.each(CASES)('%s', (_name, format, value, en, de) => {
    expect([format(value, 'en'), format(value, 'de')]).toEqual([en, de]);
  });

  it('"Yesterday" across a year boundary, in another week', () => {
    vi.setSystemTime(new Date(2026, 0, 4, 9, 0)); // Sunday 4 January: a new week and year
    const newYearsEve = at(2025, 12, 31, 23, 0);
    expect(formatTimestampToDateLabel(at(2026, 1, 3, 23, 0), 'en')).toBe('Yesterday');
    vi.setSystemTime(new Date(2026, 0, 1, 9, 0));
    expect(formatTimestampToDateLabel(newYearsEve, 'en')).toBe('Yesterday');
    expect(formatTimestampToDateLabel(newYearsEve, 'de')).toBe('Gestern');
    // The same instant in a list is still "this week": the week began on Sunday 28 December.
    expect(formatTimestamp(newYearsEve, 'en')).toBe('Wednesday');
  });

  it('other languages use their own names and ordinals', () => {
    expect(formatTimestamp(FEBRUARY, 'ja')).toBe('2月 3日');
    expect(formatTimestampToDateLabel(YESTERDAY, 'zh-CN')).toBe('昨天');
    expect(formatTimestampToRelative(MONDAY, 'zh-CN')).toBe('星期一');
  });
});

describe('unreadable timestamps', () => {
  it('are logged and handed back unchanged', () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(formatTimestamp('not a date', 'en')).toBe('not a date');
    expect(formatTimestampToDateLabel('2026-13-45', 'en')).toBe('2026-13-45');
    expect(error.mock.calls.map((call) => call[1])).toEqual([
      'Error formatting timestamp:',
      'Error formatting timestamp to date label:',
    ]);
  });

  it('isSameDay answers false and logs; formatDate gives the empty text', () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(isSameDay('garbage', TODAY)).toBe(false);
    expect(error.mock.calls[0]?.[1]).toBe('Error checking if same day:');
    expect(isSameDay(TODAY, SAME_MINUTE)).toBe(true);
    expect(isSameDay(TODAY, YESTERDAY)).toBe(false);
    expect(formatDate(new Date('nope'), 'en')).toBe('');
    expect(formatDate(new Date(FEBRUARY), 'en')).toBe('Feb 3rd');
  });
});

it('generateTimestamp writes UTC with "+00:00"', () => {
  expect(generateTimestamp(new Date(Date.UTC(2026, 2, 18, 10, 30, 20, 5)))).toBe(
    '2026-03-18T10:30:20.005+00:00',
  );
  expect(generateTimestamp()).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}\+00:00$/);
});
