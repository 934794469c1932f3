import type DOMPurify from 'dompurify';
import type mermaidApi from 'mermaid';
import { lazyModule } from '../rendering/lazyModule';

/**
 * Mermaid diagrams, loaded on first use. Mermaid runs with automatic start off, the strict
 * security level (no click callbacks, labels escaped) and its text and edge limits; its SVG is
 * sanitised again before it reaches the page.
 */

type Mermaid = typeof mermaidApi;
type Purify = typeof DOMPurify;

export const mermaidModule = lazyModule<{ mermaid: Mermaid; purify: Purify }>(async () => {
  const [mermaid, purify] = await Promise.all([
    import('mermaid').then((m) => m.default),
    import('dompurify').then((m) => m.default),
  ]);
  return { mermaid, purify };
});

export type DiagramTheme = 'dark' | 'default';

/** Mermaid's own defaults, kept explicitly: a diagram past them is refused, not drawn slowly. */
const MAX_TEXT_SIZE = 50_000;
const MAX_EDGES = 500;

let configuredTheme: DiagramTheme | undefined;

function configure(mermaid: Mermaid, theme: DiagramTheme) {
  if (configuredTheme === theme) return;
  mermaid.initialize({
    startOnLoad: false,
    theme,
    securityLevel: 'strict',
    maxTextSize: MAX_TEXT_SIZE,
    maxEdges: MAX_EDGES,
  });
  configuredTheme = theme;
}

// Mermaid keeps global state while drawing: one diagram at a time.
let queue: Promise<unknown> = Promise.resolve();

/** Draws a diagram to sanitised SVG markup; rejects on any failure. */
export function renderDiagram(id: string, source: string, theme: DiagramTheme): Promise<string> {
  const run = async () => {
    const { mermaid, purify } = await mermaidModule.load();
    configure(mermaid, theme);
    const { svg } = await mermaid.render(id, source);
    // Labels are HTML inside foreignObject, which the HTML standard makes an integration point
    // for HTML; the sanitiser keeps what sits there (and still cleans it).
    return purify.sanitize(svg, {
      USE_PROFILES: { svg: true, svgFilters: true, html: true },
      ADD_TAGS: ['foreignObject'],
      HTML_INTEGRATION_POINTS: { foreignobject: true },
    });
  };
  const result = queue.then(run, run);
  queue = result.catch(() => undefined);
  return result;
}
