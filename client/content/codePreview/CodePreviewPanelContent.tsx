import { useLayoutEffect, useRef, useState } from 'react';
import { useTranslation } from '../../core/i18n/useTranslation';
import { IconButton } from '../../core/ui/IconButton';
import { DiagramView } from '../rendering/blocks/DiagramView';
import {
  RenderedSourceSwitch,
  type RenderedOrSource,
} from '../rendering/blocks/RenderedSourceSwitch';
import { HtmlSandboxFrame } from '../sandbox/HtmlSandboxFrame';
import { useCodePreview, type CodePreviewStore } from './codePreviewStore';
import styles from './CodePreviewPanelContent.module.css';

/**
 * The room's code-preview panel: the expanded code under its language, filling the panel. Mermaid
 * and HTML can be seen drawn (the page in the sandbox) or as source.
 */
export function CodePreviewPanelContent({
  onClose,
  store,
}: {
  onClose: () => void;
  store?: CodePreviewStore;
}) {
  const { t } = useTranslation('messages');
  const preview = useCodePreview(store);
  const [view, setView] = useState<RenderedOrSource>('rendered');
  const body = useRef<HTMLPreElement>(null);
  const language = preview?.language ?? '';
  const drawable = (language === 'mermaid' || language === 'html') && !preview?.streaming;
  const showRendered = drawable && view === 'rendered';

  useLayoutEffect(() => {
    if (preview?.streaming && body.current) body.current.scrollTop = body.current.scrollHeight;
  }, [preview]);

  return (
    <section className={styles.panel} aria-label={language || t('content.code')} data-testid="code-preview-panel">
      <header className={styles.header}>
        <h2 className={styles.title}>{language || t('content.code')}</h2>
        {drawable && <RenderedSourceSwitch value={view} onChange={setView} />}
        <IconButton icon="close" label={t('translation:actions.close', 'Close')} onClick={onClose} />
      </header>
      {preview && showRendered && language === 'mermaid' && (
        <div className={styles.rendered}>
          <DiagramView source={preview.code} />
        </div>
      )}
      {preview && showRendered && language === 'html' && (
        <div className={styles.sandbox}>
          <HtmlSandboxFrame html={preview.code} fillContainer />
        </div>
      )}
      {preview && !showRendered && (
        <pre ref={body} className={styles.source}>
          <code>{preview.code}</code>
        </pre>
      )}
    </section>
  );
}
