import {
  $createLineBreakNode,
  $createParagraphNode,
  $createTextNode,
  $getRoot,
  $getSelection,
  $isElementNode,
  $isLineBreakNode,
  $isRangeSelection,
  $isTextNode,
  type LexicalNode,
  type TextNode,
} from 'lexical';
import { $createMentionNode, $isMentionNode } from './MentionNode';
import { formatMention, parseMarkup, type MentionToken } from './mentionMarkup';

function $nodeMarkup(node: LexicalNode): string {
  if ($isMentionNode(node)) return formatMention(node.getMention());
  if ($isLineBreakNode(node)) return '\n';
  if ($isTextNode(node)) return node.getTextContent();
  if ($isElementNode(node)) return node.getChildren().map($nodeMarkup).join('');
  return node.getTextContent();
}

/** The field's text with mentions written as markup; paragraphs are lines. */
export function $readMarkup(): string {
  return $getRoot().getChildren().map($nodeMarkup).join('\n');
}

/** Replaces the field's content with stored text, caret at the end. */
export function $writeMarkup(text: string): void {
  const root = $getRoot();
  root.clear();
  const paragraph = $createParagraphNode();
  for (const segment of parseMarkup(text)) {
    if (segment.kind === 'mention') {
      paragraph.append($createMentionNode(segment));
      continue;
    }
    segment.text.split(/\r?\n/).forEach((line, index) => {
      if (index > 0) paragraph.append($createLineBreakNode());
      if (line) paragraph.append($createTextNode(line));
    });
  }
  root.append(paragraph);
  paragraph.selectEnd();
}

/** The plain text before a collapsed caret inside ordinary text, with its node and offset. */
export function $textBeforeCaret(): { node: TextNode; offset: number; text: string } | null {
  const selection = $getSelection();
  if (!$isRangeSelection(selection) || !selection.isCollapsed()) return null;
  const node = selection.anchor.getNode();
  if (!$isTextNode(node) || $isMentionNode(node)) return null;
  const offset = selection.anchor.offset;
  return { node, offset, text: node.getTextContent().slice(0, offset) };
}

/**
 * Puts a mention in place of the trigger keyword the caret is in (from `start` up to the caret)
 * and a space after it, with the caret after the space.
 */
export function $replaceKeywordWithMention(start: number, mention: MentionToken): boolean {
  const before = $textBeforeCaret();
  if (!before || start < 0 || start > before.offset) return false;
  const pieces = before.node.splitText(start, before.offset);
  const keyword = start === 0 ? pieces[0] : pieces[1];
  const node = $createMentionNode(mention);
  keyword.replace(node);
  const space = $createTextNode(' ');
  node.insertAfter(space);
  space.select(1, 1);
  return true;
}
