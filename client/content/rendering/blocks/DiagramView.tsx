import { useEffect, useId, useState } from 'react';
import { useTranslation } from '../../../core/i18n/useTranslation';
import { Spinner } from '../../../core/ui/Spinner';
import { useColorScheme } from '../../../core/theme/ColorModeProvider';
import { mermaidModule, renderDiagram } from '../../diagrams/mermaidRenderer';
import styles from './blocks.module.css';

type Outcome = { svg: string } | { failed: true };

let diagramCounter = 0;

/**
 * A Mermaid diagram drawn from its source: a spinner while the library loads, a placeholder while
 * it draws, then the diagram, or a short notice on any failure.
 */
export function DiagramView({ source }: { source: string }) {
  const { t } = useTranslation('messages');
  const theme = useColorScheme() === 'dark' ? 'dark' : 'default';
  const viewId = useId().replace(/[^a-zA-Z0-9_-]/g, '');
  const drawingKey = `${theme}\u0000${source}`;
  // The outcome for one source and theme; any other key is still being drawn.
  const [outcome, setOutcome] = useState<{ key: string; outcome: Outcome }>();
  const [libraryReady, setLibraryReady] = useState(() => mermaidModule.current() !== null);

  useEffect(() => {
    let live = true;
    const id = `mermaid-web-${viewId}-${++diagramCounter}`;
    void mermaidModule
      .load()
      .then(() => {
        if (live) setLibraryReady(true);
        return renderDiagram(id, source, theme);
      })
      .then(
        (svg) => live && setOutcome({ key: drawingKey, outcome: { svg } }),
        (error: unknown) => {
          console.warn('[Diagrams]', error instanceof Error ? error.message : String(error));
          if (live) setOutcome({ key: drawingKey, outcome: { failed: true } });
        },
      )
      .finally(() => {
        // Mermaid leaves its scratch element behind when a drawing fails.
        document.getElementById(`d${id}`)?.remove();
      });
    return () => {
      live = false;
    };
  }, [source, theme, viewId, drawingKey]);

  const current = outcome?.key === drawingKey ? outcome.outcome : undefined;
  if (!current) {
    return libraryReady ? (
      <div className={styles.diagramDrawing} aria-busy="true" />
    ) : (
      <div className={styles.diagramLoading}>
        <Spinner size="small" />
      </div>
    );
  }
  if ('failed' in current) {
    return <div className={styles.diagramError}>{t('content.mermaidError')}</div>;
  }
  return (
    <div
      className={styles.diagram}
      // Mermaid's SVG (strict security level) after sanitising.
      dangerouslySetInnerHTML={{ __html: current.svg }}
    />
  );
}
