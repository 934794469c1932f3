import { katexModule, renderMathToString } from '../../math/mathRenderer';
import { useLoadWhileMissing } from '../useLoadWhileMissing';
import styles from './Markdown.module.css';

/**
 * A TeX formula, typeset once KaTeX has loaded (shown between its dollar signs until then, or for
 * good when KaTeX cannot load). Announced as math, labelled by its source.
 */
export function MathFormula({
  formula,
  display,
  standalone = false,
}: {
  formula: string;
  display: boolean;
  /** A display formula that is a block of its own (else it sits inside a paragraph). */
  standalone?: boolean;
}) {
  const html = renderMathToString(formula, display);
  useLoadWhileMissing(katexModule, html === undefined);
  const Tag = standalone ? 'div' : 'span';
  const className = display ? styles.mathDisplay : styles.mathInline;
  if (html === undefined) {
    return (
      <Tag role="math" aria-label={formula} className={className}>
        {display ? `$$${formula}$$` : `$${formula}$`}
      </Tag>
    );
  }
  return (
    <Tag
      role="math"
      aria-label={formula}
      className={className}
      // KaTeX's own output with trust off: no links, no HTML attributes, text escaped.
      dangerouslySetInnerHTML={{ __html: html }}
    />
  );
}
