// md4c's pathological inputs (third_party/md4c/test/pathological_tests.py), each with the pattern
// its HTML must match. Shared by the time-limit test and the benchmark.

export interface PathologicalInput {
  name: string;
  markdown: string;
  expected: RegExp;
}

const range = (from: number, to: number) => Array.from({ length: to - from }, (_, i) => from + i);

export const PATHOLOGICAL_INPUTS: readonly PathologicalInput[] = [
  { name: 'U+0000', markdown: 'abc\u0000de\u0000', expected: /abc\ufffd?de\ufffd?/ },
  { name: 'U+FEFF (Unicode BOM)', markdown: '\ufefffoo', expected: /<p>foo<\/p>/ },
  {
    name: 'nested strong emph',
    markdown: '*a **a '.repeat(65000) + 'b' + ' a** a*'.repeat(65000),
    expected: /^(<p>)(<em>a <strong>a ){65000}b( a<\/strong> a<\/em>){65000}/,
  },
  {
    name: 'many emph closers with no openers',
    markdown: 'a_ '.repeat(65000),
    expected: /(a[_] ){64999}a_/,
  },
  {
    name: 'many emph openers with no closers',
    markdown: '_a '.repeat(65000),
    expected: /(_a ){64999}_a/,
  },
  {
    name: 'many 3-emph openers with no closers',
    markdown: 'a***'.repeat(65000),
    expected: /(a<em><strong>a<\/strong><\/em>){32500}/,
  },
  {
    name: 'many link closers with no openers',
    markdown: 'a]'.repeat(65000),
    expected: /(a\]){65000}/,
  },
  {
    name: 'many link openers with no closers',
    markdown: '[a'.repeat(65000),
    expected: /(\[a){65000}/,
  },
  {
    name: 'mismatched openers and closers',
    markdown: '*a_ '.repeat(50000),
    expected: /([*]a[_] ){49999}[*]a_/,
  },
  {
    name: 'openers and closers multiple of 3',
    markdown: 'a**b' + 'c* '.repeat(50000),
    expected: /a[*][*]b(c[*] ){49999}c[*]/,
  },
  {
    name: 'link openers and emph closers',
    markdown: '[ a_'.repeat(50000),
    expected: /(\[ a_){50000}/,
  },
  {
    name: 'hard link/emph case',
    markdown: '**x [a*b**c*](d)',
    expected: /\*\*x <a href="d">a<em>b\*\*c<\/em><\/a>/,
  },
  {
    name: 'nested brackets',
    markdown: '['.repeat(50000) + 'a' + ']'.repeat(50000),
    expected: /\[{50000}a\]{50000}/,
  },
  {
    name: 'nested block quotes',
    markdown: '> '.repeat(50000) + 'a',
    expected: /(<blockquote>\r?\n){50000}/,
  },
  {
    name: 'backticks',
    markdown: range(1, 1000)
      .map((x) => 'e' + '`'.repeat(x))
      .join(''),
    expected: /^<p>[e`]*<\/p>\r?\n$/,
  },
  {
    name: 'many links',
    markdown: '[t](/u) '.repeat(50000),
    expected: /(<a href="\/u">t<\/a> ?){50000}/,
  },
  {
    name: 'many references',
    markdown:
      range(1, 20000 * 16)
        .map((x) => `[${x}]: u\n`)
        .join('') + '[0] '.repeat(20000),
    expected: /(\[0\] ){19999}/,
  },
  {
    name: 'deeply nested lists',
    markdown: range(0, 1000)
      .map((x) => '  '.repeat(x) + '* a\n')
      .join(''),
    expected:
      /<ul>\r?\n(<li>a<ul>\r?\n){999}<li>a<\/li>\r?\n<\/ul>\r?\n(<\/li>\r?\n<\/ul>\r?\n){999}/,
  },
  {
    name: 'many html openers and closers',
    markdown: '<>'.repeat(50000),
    expected: /(&lt;&gt;){50000}/,
  },
  {
    name: 'many html proc. inst. openers',
    markdown: 'x' + '<?'.repeat(50000),
    expected: /x(&lt;\?){50000}/,
  },
  {
    name: 'many html CDATA openers',
    markdown: 'x' + '<![CDATA['.repeat(50000),
    expected: /x(&lt;!\[CDATA\[){50000}/,
  },
  { name: 'many backticks and escapes', markdown: '\\``'.repeat(50000), expected: /(``){50000}/ },
  {
    name: 'many broken link titles',
    markdown: '[ (]('.repeat(50000),
    expected: /(\[ \(\]\(){50000}/,
  },
  {
    name: 'broken thematic break',
    markdown: '* '.repeat(50000) + 'a',
    expected:
      /<ul>\r?\n(<li><ul>\r?\n){49999}<li>a<\/li>\r?\n<\/ul>\r?\n(<\/li>\r?\n<\/ul>\r?\n){49999}/,
  },
];
