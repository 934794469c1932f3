// The clipboard as the page can reach it: the asynchronous clipboard where the engine grants it,
// and the older copy of a selected field where it does not (a page that is not a secure context,
// or no user gesture the engine accepts).

export interface ClipboardText {
  plain: string;
  html?: string;
}

/** The basic operation: a hidden text field, selected and copied. */
function copyThroughSelection(text: string): boolean {
  const field = document.createElement('textarea');
  field.value = text;
  field.setAttribute('readonly', '');
  field.style.position = 'fixed';
  field.style.opacity = '0';
  field.style.pointerEvents = 'none';
  document.body.append(field);
  field.select();
  try {
    return document.execCommand('copy');
  } catch {
    return false;
  } finally {
    field.remove();
  }
}

/**
 * Writes HTML and plain text where the clipboard takes both (a secure context with rich
 * clipboard support), the plain text alone otherwise, and falls back to the basic copy operation
 * when writing fails.
 */
export async function writeClipboard({ plain, html }: ClipboardText): Promise<boolean> {
  const clipboard = typeof navigator !== 'undefined' ? navigator.clipboard : undefined;
  if (
    html !== undefined &&
    clipboard?.write &&
    typeof ClipboardItem !== 'undefined' &&
    globalThis.isSecureContext
  ) {
    try {
      await clipboard.write([
        new ClipboardItem({
          'text/html': new Blob([html], { type: 'text/html' }),
          'text/plain': new Blob([plain], { type: 'text/plain' }),
        }),
      ]);
      return true;
    } catch {
      // Plain text below.
    }
  }
  try {
    if (!clipboard?.writeText) throw new Error('no clipboard');
    await clipboard.writeText(plain);
    return true;
  } catch {
    return copyThroughSelection(plain);
  }
}

/** Puts plain text on the clipboard. */
export function copyText(text: string): Promise<boolean> {
  return writeClipboard({ plain: text });
}
