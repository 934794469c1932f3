import { writeTree, type MarkdownDocument, type MarkdownNode } from '../markdownTree.ts';

// Writes a tree as md4c's own HTML renderer (md4c-html.c) writes the same document, byte for
// byte, so a tree can be compared with native md4c's output. Test-only: the product's HTML comes
// from renderMarkdownToHtml.ts.

const escapeHtml = (s: string) =>
  s.replace(/[&<>"]/g, (c) =>
    c === '&' ? '&amp;' : c === '<' ? '&lt;' : c === '>' ? '&gt;' : '&quot;',
  );

const URL_SAFE = /[A-Za-z0-9\-_.+!*(),%#@?=;:/$]/;
const utf8 = new TextEncoder();

/** md4c-html's URL escaping: safe bytes kept, "&" as an entity, every other byte %XX. */
function escapeUrl(url: string): string {
  let out = '';
  for (const byte of utf8.encode(url)) {
    const c = String.fromCharCode(byte);
    if (byte < 0x80 && URL_SAFE.test(c)) out += c;
    else if (c === '&') out += '&amp;';
    else out += `%${byte.toString(16).toUpperCase().padStart(2, '0')}`;
  }
  return out;
}

export function referenceHtml(doc: MarkdownDocument): string {
  return writeTree(doc, open, close);
}

function open(node: MarkdownNode): string {
  switch (node.type) {
    case 'Document':
      return '';
    case 'Paragraph':
      return '<p>';
    case 'Heading':
      return `<h${node.level}>`;
    case 'Blockquote':
      return '<blockquote>\n';
    case 'UnorderedList':
      return '<ul>\n';
    case 'OrderedList':
      return node.startNumber === 1 ? '<ol>\n' : `<ol start="${node.startNumber}">\n`;
    case 'ListItem':
      return node.isTask
        ? '<li class="task-list-item"><input type="checkbox" class="task-list-item-checkbox" disabled' +
            (node.taskChecked ? ' checked' : '') +
            '>'
        : '<li>';
    case 'CodeBlock':
      return (
        '<pre><code' +
        (node.language ? ` class="language-${escapeHtml(node.language)}"` : '') +
        '>' +
        escapeHtml(node.value) +
        '</code></pre>\n'
      );
    case 'ThematicBreak':
      return '<hr>\n';
    case 'Table':
      return '<table>\n';
    case 'TableHead':
      return '<thead>\n';
    case 'TableBody':
      return '<tbody>\n';
    case 'TableRow':
      return '<tr>\n';
    case 'TableHeaderCell':
    case 'TableCell': {
      const tag = node.type === 'TableCell' ? 'td' : 'th';
      return node.align === 'default' ? `<${tag}>` : `<${tag} align="${node.align}">`;
    }
    case 'Text':
      return escapeHtml(node.value);
    case 'LineBreak':
      return '<br>\n';
    case 'Strong':
      return '<strong>';
    case 'Emphasis':
      return '<em>';
    case 'Strikethrough':
      return '<del>';
    case 'Underline':
      return '<u>';
    case 'Code':
      return `<code>${escapeHtml(node.value)}</code>`;
    case 'Link':
      return (
        `<a href="${escapeUrl(node.url)}"` +
        (node.title ? ` title="${escapeHtml(node.title)}"` : '') +
        '>'
      );
    case 'Image':
      return (
        `<img src="${escapeUrl(node.url)}" alt="${escapeHtml(node.alt)}"` +
        (node.title ? ` title="${escapeHtml(node.title)}"` : '') +
        '>'
      );
    case 'LatexMathInline':
      return `<x-equation>${escapeHtml(node.value)}</x-equation>`;
    case 'LatexMathDisplay':
      return `<x-equation type="display">${escapeHtml(node.value)}</x-equation>`;
  }
}

function close(node: MarkdownNode): string {
  switch (node.type) {
    case 'Paragraph':
      return '</p>\n';
    case 'Heading':
      return `</h${node.level}>\n`;
    case 'Blockquote':
      return '</blockquote>\n';
    case 'UnorderedList':
      return '</ul>\n';
    case 'OrderedList':
      return '</ol>\n';
    case 'ListItem':
      return '</li>\n';
    case 'Table':
      return '</table>\n';
    case 'TableHead':
      return '</thead>\n';
    case 'TableBody':
      return '</tbody>\n';
    case 'TableRow':
      return '</tr>\n';
    case 'TableHeaderCell':
      return '</th>\n';
    case 'TableCell':
      return '</td>\n';
    case 'Strong':
      return '</strong>';
    case 'Emphasis':
      return '</em>';
    case 'Strikethrough':
      return '</del>';
    case 'Underline':
      return '</u>';
    case 'Link':
      return '</a>';
    default:
      return '';
  }
}
