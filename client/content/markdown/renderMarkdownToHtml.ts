import { CITATION_PREFIX, isSafeLinkTarget, MENTION_PREFIX } from './linkSchemes.ts';
import { writeTree, type MarkdownDocument, type MarkdownNode } from './markdownTree.ts';
import { parseMarkdown } from './parseMarkdown.ts';

/** HTML-escapes text and attribute values: & < > " and '. */
export function escapeHtml(text: string): string {
  return text.replace(/[&<>"']/g, (c) => ESCAPES[c]);
}

const ESCAPES: Record<string, string> = {
  '&': '&amp;',
  '<': '&lt;',
  '>': '&gt;',
  '"': '&quot;',
  "'": '&#39;',
};

const WRAPPER_OPEN = '<div data-enriched-markdown-text="">';
const WRAPPER_CLOSE = '</div>';

const clampLevel = (level: number) => Math.min(6, Math.max(1, Math.round(level) || 1));

type LinkKind = 'mention' | 'citation' | 'external' | 'inert';

function linkKind(url: string): LinkKind {
  const lower = url.toLowerCase();
  if (lower.startsWith(MENTION_PREFIX)) return 'mention';
  if (lower.startsWith(CITATION_PREFIX)) return 'citation';
  return isSafeLinkTarget(url) ? 'external' : 'inert';
}

function open(node: MarkdownNode): string {
  switch (node.type) {
    case 'Document':
      return '';
    case 'Paragraph':
      return '<p>';
    case 'Heading':
      return `<h${clampLevel(node.level)}>`;
    case 'Blockquote':
      return '<blockquote>';
    case 'UnorderedList':
      return '<ul>';
    case 'OrderedList':
      return node.startNumber === 1 ? '<ol>' : `<ol start="${node.startNumber}">`;
    case 'ListItem':
      return node.isTask
        ? `<li><input type="checkbox" disabled${node.taskChecked ? ' checked' : ''}> `
        : '<li>';
    case 'CodeBlock': {
      const cls = node.language ? ` class="language-${escapeHtml(node.language)}"` : '';
      return `<pre><code${cls}>${escapeHtml(node.value)}</code></pre>`;
    }
    case 'ThematicBreak':
      return '<hr>';
    case 'Table':
      return '<table>';
    case 'TableHead':
      return '<thead>';
    case 'TableBody':
      return '<tbody>';
    case 'TableRow':
      return '<tr>';
    case 'TableHeaderCell':
    case 'TableCell': {
      const tag = node.type === 'TableCell' ? 'td' : 'th';
      return node.align === 'default' ? `<${tag}>` : `<${tag} style="text-align: ${node.align}">`;
    }
    case 'Text':
      return escapeHtml(node.value);
    case 'LineBreak':
      return '<br>';
    case 'Strong':
      return '<strong>';
    case 'Emphasis':
      return '<em>';
    case 'Strikethrough':
      return '<s>';
    case 'Underline':
      return '<u>';
    case 'Code':
      return `<code>${escapeHtml(node.value)}</code>`;
    case 'Link':
      switch (linkKind(node.url)) {
        case 'mention':
          return `<span class="mention" data-mention-url="${escapeHtml(node.url)}">`;
        case 'citation':
          return `<sup class="enriched-citation" data-citation-url="${escapeHtml(node.url)}">`;
        case 'external':
          return (
            `<a href="${escapeHtml(node.url)}" target="_blank" rel="noopener noreferrer"` +
            (node.title ? ` title="${escapeHtml(node.title)}"` : '') +
            '>'
          );
        case 'inert':
          return '';
      }
      break;
    case 'Image': {
      const alt = node.alt || node.title || 'Image';
      // An image from anywhere but the web or the app itself is left out; its description stays.
      if (!isSafeLinkTarget(node.url) || node.url.toLowerCase().startsWith('mailto:')) {
        return escapeHtml(node.alt);
      }
      return (
        `<img src="${escapeHtml(node.url)}" alt="${escapeHtml(alt)}"` +
        (node.title ? ` title="${escapeHtml(node.title)}"` : '') +
        '>'
      );
    }
    case 'LatexMathInline':
      return `<code role="math">${escapeHtml(`$${node.value}$`)}</code>`;
    case 'LatexMathDisplay':
      return `<pre>${escapeHtml(`$$${node.value}$$`)}</pre>`;
  }
  return '';
}

function close(node: MarkdownNode): string {
  switch (node.type) {
    case 'Paragraph':
      return '</p>';
    case 'Heading':
      return `</h${clampLevel(node.level)}>`;
    case 'Blockquote':
      return '</blockquote>';
    case 'UnorderedList':
      return '</ul>';
    case 'OrderedList':
      return '</ol>';
    case 'ListItem':
      return '</li>';
    case 'Table':
      return '</table>';
    case 'TableHead':
      return '</thead>';
    case 'TableBody':
      return '</tbody>';
    case 'TableRow':
      return '</tr>';
    case 'TableHeaderCell':
      return '</th>';
    case 'TableCell':
      return '</td>';
    case 'Strong':
      return '</strong>';
    case 'Emphasis':
      return '</em>';
    case 'Strikethrough':
      return '</s>';
    case 'Underline':
      return '</u>';
    case 'Link':
      switch (linkKind(node.url)) {
        case 'mention':
          return '</span>';
        case 'citation':
          return '</sup>';
        case 'external':
          return '</a>';
        case 'inert':
          return '';
      }
  }
  return '';
}

/**
 * Plain HTML for the clipboard from a parsed tree: no styles, no scripts, every text and attribute
 * escaped. Links are live only for http, https, mailto and paths inside the app; any other target
 * (javascript:, data:, file: …) leaves just the link text. Iterative, so deep nesting is safe.
 */
export function markdownTreeToHtml(tree: MarkdownDocument): string {
  return WRAPPER_OPEN + writeTree(tree, open, close) + WRAPPER_CLOSE;
}

/** The text, escaped, in a preformatted block: what the clipboard gets when parsing fails. */
export function plainTextToHtml(text: string): string {
  return `${WRAPPER_OPEN}<pre>${escapeHtml(text)}</pre>${WRAPPER_CLOSE}`;
}

/**
 * HTML for the clipboard from message Markdown. Never rejects: when the parser cannot load or
 * parse, the whole text comes back escaped inside a "pre".
 */
export async function renderMarkdownToHtml(text: string): Promise<string> {
  try {
    return markdownTreeToHtml(await parseMarkdown(text));
  } catch {
    return plainTextToHtml(text);
  }
}
