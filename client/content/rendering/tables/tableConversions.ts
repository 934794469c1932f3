/**
 * Conversions between the forms a table is copied and saved in: the Markdown it was written in,
 * tab-separated text (one line per row), CSV and clean Markdown.
 */

const DELIMITER_CELL = /^:?-+:?$/;

/** Splits a pipe-table row into its cells; "\|" stays inside a cell. */
export function splitTableRow(line: string): string[] {
  let row = line.trim();
  if (row.startsWith('|')) row = row.slice(1);
  if (row.endsWith('|') && !row.endsWith('\\|')) row = row.slice(0, -1);
  const cells: string[] = [];
  let cell = '';
  for (let i = 0; i < row.length; i++) {
    const c = row[i];
    if (c === '\\' && row[i + 1] === '|') {
      cell += '|';
      i++;
    } else if (c === '|') {
      cells.push(cell.trim());
      cell = '';
    } else {
      cell += c;
    }
  }
  cells.push(cell.trim());
  return cells;
}

function isDelimiterRow(cells: readonly string[]): boolean {
  return cells.length > 0 && cells.every((cell) => DELIMITER_CELL.test(cell));
}

/**
 * Tab-separated text from a Markdown table: lines starting with "|" only, without the delimiter
 * row; fewer than two such lines give "".
 */
export function markdownTableToTsv(markdown: string): string {
  const rows = markdown
    .split('\n')
    .map((line) => line.trim())
    .filter((line) => line.startsWith('|'))
    .map(splitTableRow)
    .filter((cells) => !isDelimiterRow(cells));
  if (rows.length < 2) return '';
  // A tab or newline inside a cell would break the row apart.
  return rows.map((cells) => cells.map((c) => c.replace(/[\t\r\n]+/g, ' ')).join('\t')).join('\n');
}

// Spreadsheet programs run a cell that begins with one of these as a formula. A plain signed
// number ("-5", "+1.5e3") is not one and stays a number.
const FORMULA_START = /^[=+\-@\t\r]/;
const SIGNED_NUMBER = /^[+-](?:\d+(?:\.\d*)?|\.\d+)(?:e[+-]?\d+)?%?$/i;

/**
 * A cell as CSV: a cell a spreadsheet would read as a formula gets a leading apostrophe (so
 * "=HYPERLINK(…)" from a web page cannot run when the file is opened), and a cell holding a
 * comma, a double quote, a carriage return or a newline is quoted with inner quotes doubled.
 */
export function csvCell(cell: string): string {
  const safe = FORMULA_START.test(cell) && !SIGNED_NUMBER.test(cell) ? `'${cell}` : cell;
  return /[",\r\n]/.test(safe) ? `"${safe.replace(/"/g, '""')}"` : safe;
}

/** CSV from tab-separated text. */
export function tsvToCsv(tsv: string): string {
  if (!tsv) return '';
  return tsv
    .split('\n')
    .map((line) => line.split('\t').map(csvCell).join(','))
    .join('\n');
}

function markdownCell(cell: string): string {
  return cell.replace(/\\/g, '\\\\').replace(/\|/g, '\\|');
}

/** A clean Markdown table from tab-separated text: the first row is the header. */
export function tsvToMarkdown(tsv: string): string {
  if (!tsv) return '';
  const rows = tsv.split('\n').map((line) => line.split('\t'));
  const row = (cells: readonly string[]) => `| ${cells.map(markdownCell).join(' | ')} |`;
  const [header, ...body] = rows;
  return [row(header), row(header.map(() => '---')), ...body.map(row)].join('\n');
}
