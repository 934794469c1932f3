import { isExternalUrl, openExternalUrl } from './externalUrl';

/** The link a click landed on, if any (the target may be an element inside the link). */
function linkOf(target: EventTarget | null): Element | undefined {
  const element = target as Partial<Element> | null;
  if (!element || typeof element.closest !== 'function') return undefined;
  return element.closest('a[href], a[*|href]') ?? undefined;
}

function rawHref(link: Element): string {
  return (
    link.getAttribute('href') ?? link.getAttributeNS('http://www.w3.org/1999/xlink', 'href') ?? ''
  );
}

/**
 * Presses on links to outside addresses open in the system's browser; the web view itself never
 * navigates away from the client. Internal links ("/r/…") are left to the router. Installed once
 * on the document; returns the function that removes it.
 */
export function interceptExternalLinks(
  doc: Document = document,
  open: (url: string) => Promise<void> = openExternalUrl,
): () => void {
  const onClick = (event: MouseEvent) => {
    if (event.defaultPrevented) return;
    // Primary and middle buttons both would open the address in some context.
    if (event.button !== 0 && event.button !== 1) return;
    const link = linkOf(event.target);
    if (!link) return;
    const href = rawHref(link);
    if (!isExternalUrl(href)) return;
    event.preventDefault();
    void open(href);
  };
  // Capture phase: the decision is made before any screen's handler could let the press through.
  doc.addEventListener('click', onClick, true);
  doc.addEventListener('auxclick', onClick, true);
  return () => {
    doc.removeEventListener('click', onClick, true);
    doc.removeEventListener('auxclick', onClick, true);
  };
}

let installed = false;

/** Installs the interception on the page's document once, however many screens ask for it. */
export function installExternalLinkInterception(): void {
  if (installed || typeof document === 'undefined') return;
  installed = true;
  interceptExternalLinks(document);
}
