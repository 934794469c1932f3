import type { EnterKeyBehavior } from '../../core/stores/namedStores';

/** The parts of a key press the decision reads. */
export interface ComposerKeyPress {
  key: string;
  shiftKey?: boolean;
  ctrlKey?: boolean;
  metaKey?: boolean;
  altKey?: boolean;
  /** True while an input method composes text. */
  isComposing?: boolean;
  /** 229 is what browsers report for keys an input method consumes. */
  keyCode?: number;
}

export interface ComposerKeyContext {
  enterBehavior: EnterKeyBehavior;
  /** A suggestion list is open, and how many rows it has. */
  suggestionsOpen: boolean;
  suggestionCount: number;
}

export type ComposerKeyAction =
  /** Let the editor handle the key as usual. */
  | 'default'
  | 'send'
  | 'newline'
  | 'suggestionNext'
  | 'suggestionPrevious'
  | 'suggestionChoose'
  | 'suggestionClose';

const IME_KEY_CODE = 229;

/**
 * What a key press does in the message field. A plain Enter under the "send" preference is
 * always taken (a send that is not possible does nothing), so it never leaves a line break.
 */
export function decideComposerKey(
  press: ComposerKeyPress,
  ctx: ComposerKeyContext,
): ComposerKeyAction {
  // Enter that confirms an input method's candidate must not send half-composed text.
  if (press.isComposing || press.keyCode === IME_KEY_CODE) return 'default';
  const modified = press.shiftKey || press.ctrlKey || press.metaKey;
  if (ctx.suggestionsOpen) {
    if (press.key === 'Escape') return 'suggestionClose';
    if (ctx.suggestionCount > 0) {
      if (press.key === 'ArrowDown') return 'suggestionNext';
      if (press.key === 'ArrowUp') return 'suggestionPrevious';
      if (press.key === 'Enter' && !modified) return 'suggestionChoose';
    }
  }
  if (press.key !== 'Enter' || press.altKey) return 'default';
  if (ctx.enterBehavior === 'send') return press.shiftKey ? 'newline' : 'send';
  return press.ctrlKey || press.metaKey ? 'send' : 'newline';
}

/** The row after a move, wrapping around at both ends. */
export function moveSelection(index: number, count: number, step: 1 | -1): number {
  if (count <= 0) return 0;
  return (((index + step) % count) + count) % count;
}
