import editorRuntime from './runtimes/editor.js?raw';
import historyRuntime from './runtimes/history.js?raw';
import sameDocumentLinksRuntime from './runtimes/sameDocumentLinks.js?raw';
import { SANDBOX_CONTENT_SECURITY_POLICY } from './sandboxPolicy';

/**
 * The document a sandboxed HTML page runs as: the page's own HTML with the policy element and the
 * runtimes placed right after its doctype, so they come before any of the page's scripts.
 */

export interface SandboxDocumentOptions {
  /** Make the page editable in place and report its changes. */
  editable?: boolean;
}

// A byte-order mark, an XML declaration and a doctype, each optional, with the blanks between.
const PREAMBLE = /^\uFEFF?\s*(?:<\?xml[^>]*\?>\s*)?(?:<!doctype[^>]*>)?/i;

function escapeAttribute(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;');
}

// A runtime's source must not end its own script element.
function scriptElement(marker: string, source: string): string {
  return `<script ${marker}>${source.replace(/<\/script/gi, '<\\/script')}</script>`;
}

/** Inserts `fragment` after the byte-order mark, XML declaration and doctype, or at the start. */
export function insertAfterPreamble(html: string, fragment: string): string {
  const preamble = PREAMBLE.exec(html)?.[0] ?? '';
  return html.slice(0, preamble.length) + fragment + html.slice(preamble.length);
}

export function buildSandboxDocument(html: string, options: SandboxDocumentOptions = {}): string {
  const parts = [
    `<meta http-equiv="Content-Security-Policy" content="${escapeAttribute(SANDBOX_CONTENT_SECURITY_POLICY)}" data-nimbrel-csp>`,
    scriptElement('data-nimbrel-history-runtime', historyRuntime),
  ];
  if (options.editable) parts.push(scriptElement('data-nimbrel-html-preview-editor', editorRuntime));
  parts.push(scriptElement('data-nimbrel-same-document-links', sameDocumentLinksRuntime));
  return insertAfterPreamble(html, parts.join(''));
}
