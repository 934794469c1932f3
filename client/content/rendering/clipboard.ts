import { removeMarkdownAndMentions, renderMarkdownToHtml } from '../markdown';
import { cleanseMessage } from './text/cleanseMessage';
import { prepareMessageText } from './text/prepareMessageText';
import { writeClipboard, type ClipboardText } from '../../core/host/clipboard';

export { writeClipboard, type ClipboardText };

/** Message text as Markdown the clipboard's HTML is made from: mentions and citations as links. */
function clipboardMarkdown(content: string): string {
  return prepareMessageText(content)
    .segments.map((segment) =>
      segment.type === 'code'
        ? `\`\`\`${segment.language}\n${segment.content}\n\`\`\``
        : segment.content,
    )
    .join('\n\n');
}

/** What copying a whole text item puts on the clipboard. */
export async function messageClipboardText(content: string): Promise<ClipboardText> {
  return {
    plain: removeMarkdownAndMentions(cleanseMessage(content)),
    html: await renderMarkdownToHtml(clipboardMarkdown(content)),
  };
}

/** Copies a text item as rich and plain text. */
export async function copyMessageText(content: string): Promise<boolean> {
  return writeClipboard(await messageClipboardText(content));
}

/**
 * The clipboard form of a part of rendered message text: its HTML and text without the page's
 * style elements and citation numbers.
 */
export function cleanSelectionFragment(fragment: DocumentFragment): ClipboardText {
  fragment.querySelectorAll('style, [data-citation]').forEach((element) => element.remove());
  const holder = document.createElement('div');
  holder.append(fragment);
  // innerText keeps the line breaks between blocks; it needs the element in the page.
  holder.style.position = 'fixed';
  holder.style.left = '-10000px';
  holder.style.whiteSpace = 'pre-wrap';
  document.body.append(holder);
  const plain = (holder.innerText ?? holder.textContent ?? '').replace(/\n{3,}/g, '\n\n');
  const html = holder.innerHTML;
  holder.remove();
  return { plain: plain || holder.textContent || '', html };
}
