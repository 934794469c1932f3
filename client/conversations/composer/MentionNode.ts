import {
  $applyNodeReplacement,
  TextNode,
  type EditorConfig,
  type LexicalNode,
  type NodeKey,
  type SerializedTextNode,
  type Spread,
} from 'lexical';
import type { MentionToken } from './mentionMarkup';

type SerializedMentionNode = Spread<{ mention: MentionToken }, SerializedTextNode>;

/** Class name the field gives mention tokens; set by the component from its stylesheet. */
let mentionClassName = '';

export function setMentionClassName(name: string): void {
  mentionClassName = name;
}

/**
 * A mention in the field: shown as its symbol and label, stored as markup. The node is a
 * token, so the caret never enters it and one Backspace removes all of it.
 */
export class MentionNode extends TextNode {
  __mention: MentionToken;

  static override getType(): string {
    return 'composer-mention';
  }

  static override clone(node: MentionNode): MentionNode {
    return new MentionNode(node.__mention, node.__key);
  }

  static override importJSON(json: SerializedMentionNode): MentionNode {
    return $createMentionNode(json.mention);
  }

  constructor(mention: MentionToken, key?: NodeKey) {
    super(`${mention.trigger}${mention.label}`, key);
    this.__mention = mention;
  }

  override exportJSON(): SerializedMentionNode {
    return { ...super.exportJSON(), mention: this.__mention };
  }

  override createDOM(config: EditorConfig): HTMLElement {
    const dom = super.createDOM(config);
    if (mentionClassName) dom.className = mentionClassName;
    dom.dataset.mention = this.__mention.trigger;
    dom.spellcheck = false;
    return dom;
  }

  getMention(): MentionToken {
    return this.getLatest().__mention;
  }

  override canInsertTextBefore(): boolean {
    return false;
  }

  override canInsertTextAfter(): boolean {
    return false;
  }

  override isTextEntity(): true {
    return true;
  }
}

export function $createMentionNode(mention: MentionToken): MentionNode {
  return $applyNodeReplacement(new MentionNode(mention)).setMode('token');
}

export function $isMentionNode(node: LexicalNode | null | undefined): node is MentionNode {
  return node instanceof MentionNode;
}
