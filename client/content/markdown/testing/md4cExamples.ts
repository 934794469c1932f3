import { readFileSync } from 'node:fs';
import path from 'node:path';
import { MD_FLAG } from '../encoding.ts';
import { MD4C_DIR } from './nativeBuild.ts';

export interface Md4cExample {
  file: string;
  number: number;
  section: string;
  markdown: string;
  /** The options md4c's own test run uses for this file. */
  flags: number;
}

/**
 * md4c's example files with the options its test script runs each under. Wiki links are left
 * out: the tree builder does not accept that option (the element kinds have no wiki link).
 */
export const EXAMPLE_FILES: Readonly<Record<string, number>> = {
  'spec.txt': 0,
  'coverage.txt': 0,
  'permissive-email-autolinks.txt': MD_FLAG.PermissiveEmailAutolinks,
  'permissive-url-autolinks.txt': MD_FLAG.PermissiveUrlAutolinks,
  'permissive-www-autolinks.txt': MD_FLAG.PermissiveWwwAutolinks,
  'tables.txt': MD_FLAG.Tables,
  'strikethrough.txt': MD_FLAG.Strikethrough,
  'tasklists.txt': MD_FLAG.TaskLists,
  'latex-math.txt': MD_FLAG.LatexMathSpans,
  'underline.txt': MD_FLAG.Underline,
};

const FENCE = /^`{32} example( [a-z]+)?$/;

/** The examples of one file, read as md4c's spec_tests.py reads them ("→" stands for a tab). */
export function readExamples(file: string): Md4cExample[] {
  const text = readFileSync(path.join(MD4C_DIR, 'test', file), 'utf8');
  const examples: Md4cExample[] = [];
  let state: 'text' | 'markdown' | 'html' = 'text';
  let section = '';
  let markdown: string[] = [];
  for (const line of text.split(/(?<=\n)/)) {
    const l = line.trim();
    if (FENCE.test(l)) {
      state = 'markdown';
    } else if (state === 'html' && l === '`'.repeat(32)) {
      state = 'text';
      examples.push({
        file,
        number: examples.length + 1,
        section,
        markdown: markdown.join('').replaceAll('→', '\t'),
        flags: EXAMPLE_FILES[file] ?? 0,
      });
      markdown = [];
    } else if (l === '.' && state === 'markdown') {
      state = 'html';
    } else if (state === 'markdown') {
      markdown.push(line);
    } else if (state === 'text' && /^#+ /.test(line)) {
      section = line.replace(/^#+ /, '').trim();
    }
  }
  return examples;
}

export function allExamples(): Md4cExample[] {
  return Object.keys(EXAMPLE_FILES).flatMap(readExamples);
}
