import DOMPurify from 'dompurify';
import { MAX_LENGTH } from './composerState';

/** The only tags and attributes a pasted fragment keeps. */
const ALLOWED_TAGS = [
  'p',
  'div',
  'br',
  'span',
  'b',
  'strong',
  'i',
  'em',
  's',
  'strike',
  'del',
  'u',
  'a',
  'h1',
  'h2',
  'h3',
  'h4',
  'h5',
  'h6',
  'ul',
  'ol',
  'li',
  'blockquote',
  'pre',
  'code',
  'hr',
  'img',
  'table',
  'thead',
  'tbody',
  'tr',
  'th',
  'td',
];
const ALLOWED_ATTR = ['href', 'src', 'alt', 'style'];

const FORMATTING_TAGS = new Set([
  'B',
  'STRONG',
  'I',
  'EM',
  'S',
  'STRIKE',
  'DEL',
  'U',
  'H1',
  'H2',
  'H3',
  'H4',
  'H5',
  'H6',
  'UL',
  'OL',
  'BLOCKQUOTE',
  'CODE',
  'PRE',
  'A',
]);

const HTTP_TARGET = /^https?:\/\//i;
const MAIL_TARGET = /^mailto:/i;

interface InlineStyle {
  bold: boolean;
  italic: boolean;
  strike: boolean;
}

function readStyle(element: Element): InlineStyle {
  const style = (element as HTMLElement).style as CSSStyleDeclaration | undefined;
  const weight = style?.fontWeight ?? '';
  const numeric = Number(weight);
  return {
    bold: weight === 'bold' || weight === 'bolder' || (numeric >= 700 && numeric <= 900),
    italic: style?.fontStyle === 'italic',
    strike:
      (style?.textDecoration ?? '').includes('line-through') ||
      (style?.textDecorationLine ?? '').includes('line-through'),
  };
}

/** Parsed, cleaned body of pasted HTML, in a document of its own that loads and runs nothing. */
function sanitizedBody(html: string): Element | null {
  const purifier = DOMPurify(window);
  return purifier.sanitize(html, {
    ALLOWED_TAGS,
    ALLOWED_ATTR,
    // Only web and mail links survive; other targets are removed with the attribute.
    ALLOWED_URI_REGEXP: /^(?:https?:|mailto:|\/(?![/\\]))/i,
    RETURN_DOM: true,
  });
}

function hasFormatting(body: Element): boolean {
  for (const element of body.querySelectorAll('*')) {
    if (FORMATTING_TAGS.has(element.tagName)) return true;
    const style = readStyle(element);
    if (style.bold || style.italic || style.strike) return true;
  }
  return false;
}

function safeLink(href: string | null): string | null {
  if (!href) return null;
  const target = href.trim();
  return HTTP_TARGET.test(target) || MAIL_TARGET.test(target) ? target : null;
}

function safeImage(src: string | null): string | null {
  if (!src) return null;
  const target = src.trim();
  // Web images, or files of the room's file space (an app path, never "//host").
  if (HTTP_TARGET.test(target)) return target;
  return /^\/(?![/\\])/.test(target) ? target : null;
}

/** Wraps inline content in a marker, keeping outer spaces outside so the marker still applies. */
function wrap(content: string, marker: string): string {
  const match = /^(\s*)([\s\S]*?)(\s*)$/.exec(content);
  if (!match || match[2] === '') return content;
  return `${match[1]}${marker}${match[2]}${marker}${match[3]}`;
}

function longestBacktickRun(text: string): number {
  let longest = 0;
  for (const run of text.match(/`+/g) ?? []) longest = Math.max(longest, run.length);
  return longest;
}

function inlineCode(text: string): string {
  if (text === '') return '';
  const fence = '`'.repeat(longestBacktickRun(text) + 1);
  const pad = text.startsWith('`') || text.endsWith('`') ? ' ' : '';
  return `${fence}${pad}${text}${pad}${fence}`;
}

function codeBlock(text: string): string {
  const fence = '`'.repeat(Math.max(3, longestBacktickRun(text) + 1));
  return `${fence}\n${text.replace(/\n+$/, '')}\n${fence}\n\n`;
}

class MarkdownWriter {
  private listDepth = 0;

  node(node: Node): string {
    if (node.nodeType === Node.TEXT_NODE) return (node.textContent ?? '').replace(/[\r\n]+/g, ' ');
    if (node.nodeType !== Node.ELEMENT_NODE) return '';
    return this.element(node as Element);
  }

  private children(node: Node): string {
    let out = '';
    for (const child of node.childNodes) out += this.node(child);
    return out;
  }

  private element(element: Element): string {
    const tag = element.tagName;
    switch (tag) {
      case 'BR':
        return '\n';
      case 'P':
      case 'DIV':
        return `${this.styled(element, this.children(element))}\n\n`;
      case 'H1':
      case 'H2':
      case 'H3':
      case 'H4':
      case 'H5':
      case 'H6':
        return `${'#'.repeat(Number(tag[1]))} ${this.children(element).trim()}\n\n`;
      case 'B':
      case 'STRONG':
        return wrap(this.children(element), '**');
      case 'I':
      case 'EM':
        return wrap(this.children(element), '*');
      case 'S':
      case 'STRIKE':
      case 'DEL':
        return wrap(this.children(element), '~~');
      case 'SPAN':
        return this.styled(element, this.children(element));
      case 'CODE':
        return inlineCode(element.textContent ?? '');
      case 'PRE':
        return codeBlock(element.textContent ?? '');
      case 'A': {
        const text = this.children(element);
        const href = safeLink(element.getAttribute('href'));
        return href && text.trim() ? `[${text.trim()}](${href})` : text;
      }
      case 'IMG': {
        const src = safeImage(element.getAttribute('src'));
        return src ? `![${element.getAttribute('alt') ?? ''}](${src})` : '';
      }
      case 'UL':
      case 'OL':
        return this.list(element, tag === 'OL');
      case 'BLOCKQUOTE': {
        const inner = this.children(element)
          .replace(/\n{3,}/g, '\n\n')
          .trim();
        return `${inner
          .split('\n')
          .map((line) => `> ${line}`)
          .join('\n')}\n\n`;
      }
      case 'HR':
        return '---\n\n';
      case 'TABLE':
        return `${this.table(element)}\n`;
      default:
        return this.children(element);
    }
  }

  private styled(element: Element, content: string): string {
    const style = readStyle(element);
    let out = content;
    if (style.strike) out = wrap(out, '~~');
    if (style.italic) out = wrap(out, '*');
    if (style.bold) out = wrap(out, '**');
    return out;
  }

  private list(element: Element, ordered: boolean): string {
    const indent = '  '.repeat(this.listDepth);
    this.listDepth += 1;
    let number = 0;
    let out = '';
    for (const child of element.children) {
      if (child.tagName !== 'LI') continue;
      number += 1;
      let inline = '';
      let nested = '';
      for (const part of child.childNodes) {
        const tag = (part as Element).tagName;
        if (tag === 'UL' || tag === 'OL') nested += this.node(part);
        else inline += this.node(part);
      }
      const bullet = ordered ? `${number}.` : '-';
      out += `${indent}${bullet} ${inline.replace(/\s*\n\s*/g, ' ').trim()}\n${nested}`;
    }
    this.listDepth -= 1;
    return this.listDepth === 0 ? `${out}\n` : out;
  }

  private table(element: Element): string {
    let out = '';
    for (const row of element.querySelectorAll('tr')) {
      let line = '| ';
      for (const cell of row.children) {
        if (cell.tagName !== 'TD' && cell.tagName !== 'TH') continue;
        line += `${this.children(cell).replace(/\s+/g, ' ').trim()} | `;
      }
      out += `${line}\n`;
    }
    return out;
  }
}

/** Tidies the written Markdown: no trailing blanks, at most one empty line in a row. */
function tidy(markdown: string): string {
  return markdown
    .replace(/[ \t]+$/gm, '')
    .replace(/\n{3,}/g, '\n\n')
    .trim();
}

/**
 * Pasted HTML as Markdown, or null when it carries no formatting worth keeping (the plain text
 * is pasted then). The HTML is parsed and cleaned away from the page: nothing in it loads or runs.
 */
export function htmlToMarkdown(html: string): string | null {
  const body = sanitizedBody(html);
  if (!body || !hasFormatting(body)) return null;
  return tidy(new MarkdownWriter().node(body));
}

/** Puts `insert` in place of the selection, keeping the whole text within the length limit. */
export function insertCapped(
  text: string,
  selectionStart: number,
  selectionEnd: number,
  insert: string,
): { text: string; caret: number } {
  const before = text.slice(0, selectionStart);
  const after = text.slice(selectionEnd);
  const room = Math.max(0, MAX_LENGTH - before.length - after.length);
  const inserted = insert.slice(0, room);
  return { text: before + inserted + after, caret: before.length + inserted.length };
}
