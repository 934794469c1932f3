import { markdownTableToTsv, tsvToCsv, tsvToMarkdown } from './tableConversions';

/** The forms a table is saved in. */
export type TableFileKind = 'text' | 'markdown' | 'csv';

export interface TableFile {
  content: string;
  /** The format the file space records ("tsv" for the tab-separated text file). */
  format: 'tsv' | 'md' | 'csv';
  extension: '.txt' | '.md' | '.csv';
}

export function tableFile(kind: TableFileKind, markdown: string): TableFile {
  const tsv = markdownTableToTsv(markdown);
  switch (kind) {
    case 'text':
      return { content: tsv, format: 'tsv', extension: '.txt' };
    case 'markdown':
      return { content: tsvToMarkdown(tsv), format: 'md', extension: '.md' };
    case 'csv':
      return { content: tsvToCsv(tsv), format: 'csv', extension: '.csv' };
  }
}

const two = (n: number) => String(n).padStart(2, '0');

/**
 * The name offered when saving: the room's name + "_Table" (or "Table"), "_", and the UTC date
 * and time as twelve digits (year, month, day, hour, minute, second, two digits each).
 */
export function defaultTableFileName(roomName: string | undefined, now: Date = new Date()): string {
  const stamp =
    two(now.getUTCFullYear() % 100) +
    two(now.getUTCMonth() + 1) +
    two(now.getUTCDate()) +
    two(now.getUTCHours()) +
    two(now.getUTCMinutes()) +
    two(now.getUTCSeconds());
  const base = roomName?.trim() ? `${roomName.trim()}_Table` : 'Table';
  return `${base}_${stamp}`;
}
