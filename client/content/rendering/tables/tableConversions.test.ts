import { describe, expect, it } from 'vitest';
import { csvCell, markdownTableToTsv, tsvToCsv, tsvToMarkdown } from './tableConversions';

const TABLE = '| Name | Note |\n|:--|--:|\n| Ann | a, "b" |\n| Bo \\| x | -3 |';

describe('table conversions', () => {
  it('reads Markdown rows into tab-separated text without the delimiter row', () => {
    expect(markdownTableToTsv(TABLE)).toBe('Name\tNote\nAnn\ta, "b"\nBo | x\t-3');
    expect(markdownTableToTsv('| only |\n|---|')).toBe('');
    expect(markdownTableToTsv('text\n| a |\nmore\n| b |')).toBe('a\nb');
  });

  it('writes CSV with quoting', () => {
    expect(tsvToCsv(markdownTableToTsv(TABLE))).toBe('Name,Note\nAnn,"a, ""b"""\nBo | x,-3');
  });

  it.each<[string, string]>([
    ['=HYPERLINK("http://x","y")', `"'=HYPERLINK(""http://x"",""y"")"`],
    ['+1+2', "'+1+2"],
    ['-2+3', "'-2+3"],
    ['@SUM(A1)', "'@SUM(A1)"],
    ['-3', '-3'],
    ['+1.5e3', '+1.5e3'],
    ['a=b', 'a=b'],
  ])('neutralises a CSV cell that a spreadsheet would run: %s', (cell, expected) => {
    expect(csvCell(cell)).toBe(expected);
  });

  it('writes clean Markdown with escapes', () => {
    expect(tsvToMarkdown('a|b\tc\\d\n1\t2')).toBe('| a\\|b | c\\\\d |\n| --- | --- |\n| 1 | 2 |');
    expect(tsvToMarkdown('')).toBe('');
  });
});
