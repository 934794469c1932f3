import { memo, useEffect, useId, useLayoutEffect, useRef, useState } from 'react';
import { useTranslation } from '../../../core/i18n/useTranslation';
import { IconButton } from '../../../core/ui/IconButton';
import { codePreviewStore } from '../../codePreview/codePreviewStore';
import { highlightToHtml, prismModule } from '../../highlight/highlight';
import { grammarFor } from '../../highlight/languages';
import { writeClipboard } from '../clipboard';
import { useMessageContentHost } from '../messageContentContext';
import { useLoadWhileMissing } from '../useLoadWhileMissing';
import { DiagramView } from './DiagramView';
import { RenderedSourceSwitch, type RenderedOrSource } from './RenderedSourceSwitch';
import { useCopiedFlag } from './useCopiedFlag';
import styles from './blocks.module.css';

export interface CodeBlockProps {
  code: string;
  language: string;
  /** The block is still growing (an open fence of a streaming answer). */
  streaming?: boolean;
  /** The whole message is still streaming (diagrams wait until it has ended). */
  messageStreaming?: boolean;
  /** Inside other Markdown (a list or quote) rather than a segment of its own. */
  nested?: boolean;
}

/**
 * Highlighted code, once Prism has loaded and the block has stopped growing: a block still being
 * written shows plain text, so a streaming answer does not highlight its growing code again and
 * again.
 */
function HighlightedCode({
  code,
  language,
  streaming,
}: {
  code: string;
  language: string;
  streaming: boolean;
}) {
  const wantsHighlight = !streaming && grammarFor(language) !== undefined;
  const html = wantsHighlight ? highlightToHtml(code, language) : undefined;
  useLoadWhileMissing(prismModule, wantsHighlight && html === undefined);
  if (html === undefined) return <code className={styles.code}>{code}</code>;
  // Prism escapes the code; its output is spans with token classes only.
  return <code className={`${styles.code} prism`} dangerouslySetInnerHTML={{ __html: html }} />;
}

export const CodeBlock = memo(function CodeBlock({
  code,
  language,
  streaming = false,
  messageStreaming = streaming,
  nested = false,
}: CodeBlockProps) {
  const { t } = useTranslation('messages');
  const host = useMessageContentHost();
  const sourceId = useId();
  const body = useRef<HTMLPreElement>(null);
  const [copied, copy] = useCopiedFlag();
  const [view, setView] = useState<RenderedOrSource>('rendered');
  const isDiagram = language === 'mermaid' && !messageStreaming;

  // A block being written stays scrolled to its newest line.
  useLayoutEffect(() => {
    if (streaming && body.current) body.current.scrollTop = body.current.scrollHeight;
  }, [code, streaming]);

  // The preview panel follows a block it shows while that block grows.
  useEffect(() => {
    codePreviewStore.follow(sourceId, code, streaming);
  }, [sourceId, code, streaming]);

  const expand = host.openCodePreview
    ? () => {
        codePreviewStore.set({ code, language, sourceId, streaming });
        host.openCodePreview?.();
      }
    : undefined;

  return (
    <div className={`${styles.codeBlock} ${nested ? styles.nested : ''}`} data-language={language}>
      <div className={styles.codeHeader}>
        <span className={styles.codeLanguage}>{language || t('content.code')}</span>
        {isDiagram && <RenderedSourceSwitch value={view} onChange={setView} />}
        <span className={styles.headerActions}>
          <IconButton
            icon={copied ? 'check' : 'copy'}
            label={copied ? t('content.copied') : t('content.copy')}
            size="sm"
            onClick={() => copy(() => writeClipboard({ plain: code }))}
            data-testid="code-copy"
          />
          {expand && (
            <IconButton icon="expand" label={t('content.expand')} size="sm" onClick={expand} />
          )}
        </span>
      </div>
      {isDiagram && view === 'rendered' ? (
        <div className={styles.diagramBody}>
          <DiagramView source={code} />
        </div>
      ) : (
        <pre ref={body} className={isDiagram ? styles.diagramSource : styles.codeBody}>
          <HighlightedCode code={code} language={language} streaming={streaming} />
        </pre>
      )}
    </div>
  );
});
