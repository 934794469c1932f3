import { useSyncExternalStore } from 'react';

/** The code shown in a room's code-preview panel. */
export interface CodePreview {
  code: string;
  language: string;
  /** The block it came from, so a block still streaming keeps the panel up to date. */
  sourceId: string;
  /** Whether the block is still growing (the panel then follows its end). */
  streaming: boolean;
}

type Listener = () => void;

/** One preview per window: the room view's panel shows whatever was expanded last. */
export function createCodePreviewStore() {
  let current: CodePreview | null = null;
  const listeners = new Set<Listener>();
  const emit = () => listeners.forEach((listener) => listener());
  return {
    get: (): CodePreview | null => current,
    set(preview: CodePreview) {
      current = preview;
      emit();
    },
    /** Updates the preview only if it still shows the given block. */
    follow(sourceId: string, code: string, streaming: boolean) {
      if (!current || current.sourceId !== sourceId) return;
      if (current.code === code && current.streaming === streaming) return;
      current = { ...current, code, streaming };
      emit();
    },
    clear() {
      current = null;
      emit();
    },
    subscribe(listener: Listener): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

export type CodePreviewStore = ReturnType<typeof createCodePreviewStore>;

export const codePreviewStore = createCodePreviewStore();

export function useCodePreview(store: CodePreviewStore = codePreviewStore): CodePreview | null {
  return useSyncExternalStore(store.subscribe, store.get, store.get);
}
