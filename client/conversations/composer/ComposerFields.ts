import type { AttachmentMap } from './composerState';

/** What the box holds besides the field's text. */
export interface ComposerFieldsState {
  /** The field's text with mention markup. */
  text: string;
  attachments: AttachmentMap;
  model: string;
  /** In a thread: also show the reply in the room. */
  isBroadcast: boolean;
}

/**
 * The box's attachments, model and broadcast choice, kept outside React so that restoring a
 * draft or entering an edit (driven by the editor and the stored drafts) sets them in one step.
 */
export class ComposerFields {
  private state: ComposerFieldsState;
  private readonly listeners = new Set<() => void>();

  constructor(initial: ComposerFieldsState) {
    this.state = initial;
  }

  getState = (): ComposerFieldsState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  update(patch: Partial<ComposerFieldsState>): void {
    this.state = { ...this.state, ...patch };
    for (const listener of this.listeners) listener();
  }
}
