// What the safety tests read from a page after hostile content was drawn into
// `#content-harness`. A function evaluated in the page: it must not use anything from outside.

export interface ContentFindings {
  pwned: string[];
  scripts: number;
  /** Frames other than the HTML sandbox's. */
  frames: number;
  eventAttributes: string[];
  liveDangerousLinks: string[];
  /** Style elements outside diagrams' SVG. */
  looseStyleElements: number;
  navigations: string[];
  /** Mermaid blocks drawn as diagrams (so the hostile ones were really drawn). */
  diagrams: number;
  dialogs?: string[];
  pageUrl: string;
}

/** Presses every link and diagram node, then reports what the drawn content holds. */
export function CONTENT_CHECKS(): ContentFindings {
  const harness = (window as unknown as { contentHarness: { pwned: string[]; navigations: string[] } })
    .contentHarness;
  const root = document.getElementById('content-harness')!;
  // Counted before the presses below (one of which switches diagrams to their source).
  const diagrams = root.querySelectorAll('[data-language="mermaid"] svg[id^="mermaid-web-"]').length;
  const pressable = root.querySelectorAll('a, [role="link"], g.node, .clickable, button');
  pressable.forEach((element) => {
    if (element.closest('[data-testid="table-block"] button, [data-testid="code-copy"]')) return;
    element.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, button: 0 }));
    element.dispatchEvent(new MouseEvent('mouseover', { bubbles: true }));
  });
  const all = [...root.querySelectorAll('*')];
  const eventAttributes = all.flatMap((element) =>
    [...element.attributes]
      .filter((attribute) => attribute.name.toLowerCase().startsWith('on'))
      .map((attribute) => `${element.tagName.toLowerCase()}[${attribute.name}]`),
  );
  const dangerous = /^\s*(?:javascript|data|file|vbscript):/i;
  const liveDangerousLinks = all
    .map((element) => element.getAttribute('href') ?? element.getAttribute('xlink:href') ?? '')
    .filter((href) => dangerous.test(href.replace(/[\t\n\r]/g, '')));
  return {
    pwned: [...harness.pwned],
    scripts: root.querySelectorAll('script').length,
    frames: root.querySelectorAll('iframe:not([data-testid="html-sandbox-frame"]), frame, object, embed')
      .length,
    eventAttributes,
    liveDangerousLinks,
    looseStyleElements: [...root.querySelectorAll('style')].filter((s) => !s.closest('svg')).length,
    navigations: [...harness.navigations],
    diagrams,
    pageUrl: location.href,
  };
}
