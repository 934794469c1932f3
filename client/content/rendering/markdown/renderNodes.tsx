import type { ReactNode } from 'react';
import type {
  MarkdownAlign,
  MarkdownBlock,
  MarkdownInline,
  MarkdownListItem,
  MarkdownNode,
} from '../../markdown';
import { CodeBlock } from '../blocks/CodeBlock';
import { ZERO_WIDTH_SPACE } from '../text/cleanseMessage';
import { MarkdownImage } from './MarkdownImage';
import { MarkdownLink } from './MarkdownLink';
import { MathFormula } from './MathFormula';
import styles from './Markdown.module.css';

/**
 * Nesting drawn as elements; anything deeper is drawn as its text. Crafted text can nest blocks
 * thousands deep, which no reader needs and which would only cost layout time.
 */
export const MAX_DRAWN_DEPTH = 40;

/** The node's text with all structure dropped, iteratively. */
export function textOf(node: MarkdownNode): string {
  let text = '';
  const stack: MarkdownNode[] = [node];
  while (stack.length > 0) {
    const current = stack.pop()!;
    if ('value' in current && typeof current.value === 'string') text += current.value;
    else if (current.type === 'Image') text += current.alt;
    else if (current.type === 'LineBreak') text += '\n';
    if ('children' in current) {
      for (let i = current.children.length - 1; i >= 0; i--) stack.push(current.children[i]!);
    }
  }
  return text;
}

function alignClass(align: MarkdownAlign): string | undefined {
  return align === 'default' ? undefined : styles[`align-${align}`];
}

function isBlankParagraph(node: MarkdownBlock | MarkdownInline | MarkdownListItem): boolean {
  return (
    node.type === 'Paragraph' &&
    node.children.length === 1 &&
    node.children[0]!.type === 'Text' &&
    node.children[0]!.value === ZERO_WIDTH_SPACE
  );
}

const HEADINGS = ['h1', 'h2', 'h3', 'h4', 'h5', 'h6'] as const;

export function renderChildren(nodes: readonly MarkdownNode[], depth: number): ReactNode[] {
  return nodes.map((node, index) => renderNode(node, depth, index));
}

export function renderNode(node: MarkdownNode, depth: number, key: number): ReactNode {
  if (depth > MAX_DRAWN_DEPTH) return textOf(node);
  const inner = (children: readonly MarkdownNode[]) => renderChildren(children, depth + 1);
  switch (node.type) {
    case 'Document':
      return inner(node.children);
    case 'Paragraph':
      if (isBlankParagraph(node)) {
        return <p key={key} className={styles.blankParagraph} aria-hidden="true" />;
      }
      // A formula on a line of its own is a block, not a paragraph.
      if (node.children.length === 1 && node.children[0]!.type === 'LatexMathDisplay') {
        return <MathFormula key={key} formula={node.children[0]!.value} display standalone />;
      }
      return (
        <p key={key} className={styles.paragraph}>
          {inner(node.children)}
        </p>
      );
    case 'Heading': {
      const level = Math.min(6, Math.max(1, Math.round(node.level) || 1));
      const Tag = HEADINGS[level - 1]!;
      return (
        <Tag key={key} className={styles[`h${level}`]}>
          {inner(node.children)}
        </Tag>
      );
    }
    case 'Blockquote':
      return (
        <blockquote key={key} className={styles.blockquote}>
          {inner(node.children)}
        </blockquote>
      );
    case 'UnorderedList':
      return (
        <ul key={key} className={styles.list}>
          {inner(node.children)}
        </ul>
      );
    case 'OrderedList':
      return (
        <ol key={key} className={styles.list} start={node.startNumber === 1 ? undefined : node.startNumber}>
          {inner(node.children)}
        </ol>
      );
    case 'ListItem':
      if (!node.isTask) {
        return (
          <li key={key} className={styles.listItem}>
            {inner(node.children)}
          </li>
        );
      }
      return (
        <li
          key={key}
          className={`${styles.listItem} ${styles.taskItem} ${node.taskChecked ? styles.taskDone : ''}`}
        >
          {/* The item's text names its box. */}
          <label className={styles.taskLabel}>
            <input type="checkbox" checked={node.taskChecked} disabled readOnly className={styles.taskBox} />
            <span className={styles.taskText}>{inner(node.children)}</span>
          </label>
        </li>
      );
    case 'CodeBlock':
      return <CodeBlock key={key} code={node.value.replace(/\n$/, '')} language={node.language} nested />;
    case 'ThematicBreak':
      return <hr key={key} className={styles.rule} />;
    case 'Table':
      return (
        <div key={key} className={styles.tableScroll}>
          <table className={styles.table}>{inner(node.children)}</table>
        </div>
      );
    case 'TableHead':
      return <thead key={key}>{inner(node.children)}</thead>;
    case 'TableBody':
      return <tbody key={key}>{inner(node.children)}</tbody>;
    case 'TableRow':
      return <tr key={key}>{inner(node.children)}</tr>;
    case 'TableHeaderCell':
      return (
        <th key={key} className={alignClass(node.align)}>
          {inner(node.children)}
        </th>
      );
    case 'TableCell':
      return (
        <td key={key} className={alignClass(node.align)}>
          {inner(node.children)}
        </td>
      );
    case 'Text':
      return node.value;
    case 'LineBreak':
      return <br key={key} />;
    case 'Strong':
      return <strong key={key}>{inner(node.children)}</strong>;
    case 'Emphasis':
      return <em key={key}>{inner(node.children)}</em>;
    case 'Strikethrough':
      return <s key={key}>{inner(node.children)}</s>;
    case 'Underline':
      return <u key={key}>{inner(node.children)}</u>;
    case 'Code':
      return (
        <code key={key} className={styles.inlineCode}>
          {node.value}
        </code>
      );
    case 'Link':
      return (
        <MarkdownLink key={key} url={node.url} title={node.title}>
          {inner(node.children)}
        </MarkdownLink>
      );
    case 'Image':
      return <MarkdownImage key={key} url={node.url} alt={node.alt} title={node.title} />;
    case 'LatexMathInline':
      return <MathFormula key={key} formula={node.value} display={false} />;
    case 'LatexMathDisplay':
      return <MathFormula key={key} formula={node.value} display />;
  }
}
