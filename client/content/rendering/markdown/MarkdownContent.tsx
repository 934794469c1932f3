import { memo, useMemo } from 'react';
import type { MarkdownParser } from '../../markdown';
import { splitIndependentBlocks } from './independentBlocks';
import { parseCached, useMarkdownParser } from './parserSource';
import { renderChildren } from './renderNodes';
import styles from './Markdown.module.css';

/**
 * Markdown drawn from the parser's tree. The text is cut into runs that parse alone (see
 * `splitIndependentBlocks`); each run is parsed and drawn once per distinct text, so while an
 * answer streams only its last run is parsed and drawn again.
 */
export function MarkdownContent({ text }: { text: string }) {
  const state = useMarkdownParser();
  const runs = useMemo(() => splitIndependentBlocks(text), [text]);
  if (state.status === 'loading') return <div className={styles.plainText}>{text}</div>;
  if (state.status === 'failed') return <pre className={styles.rawText}>{text}</pre>;
  return runs.map((run, index) => <MarkdownRun key={index} parser={state.parser} text={run} />);
}

const MarkdownRun = memo(function MarkdownRun({
  parser,
  text,
}: {
  parser: MarkdownParser;
  text: string;
}) {
  const result = parseCached(parser, text);
  if ('error' in result) return <pre className={styles.rawText}>{text}</pre>;
  return renderChildren(result.tree.children, 0);
});
