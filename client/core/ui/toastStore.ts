export type ToastType = 'success' | 'warning' | 'error';

export interface Toast {
  id: number;
  type: ToastType;
  title: string;
  message?: string;
  /** Drawn instead of the type's icon when the notice is about a person (a greeting). */
  person?: { name: string; email?: string; picture?: string };
  /** Names a particular notice for tests; "toast" otherwise. */
  testId?: string;
}

export const TOAST_VISIBLE_MS = 4000;

type Listener = () => void;

/**
 * The notices on screen; plain TypeScript so that engines can raise one too. A notice the user is
 * pointing at or has focused stays (`hold`) and gets its full time again once let go (`release`),
 * so nobody loses a notice while reading it or reaching for its button.
 */
export function createToastStore(visibleMs = TOAST_VISIBLE_MS) {
  let toasts: readonly Toast[] = [];
  let nextId = 1;
  const listeners = new Set<Listener>();
  const timers = new Map<number, ReturnType<typeof setTimeout>>();
  const holds = new Map<number, number>();
  const emit = () => listeners.forEach((listener) => listener());
  const shown = (id: number) => toasts.some((toast) => toast.id === id);

  const stopTimer = (id: number) => {
    clearTimeout(timers.get(id));
    timers.delete(id);
  };
  const dismiss = (id: number) => {
    stopTimer(id);
    holds.delete(id);
    if (!shown(id)) return;
    toasts = toasts.filter((toast) => toast.id !== id);
    emit();
  };
  const startTimer = (id: number) => {
    stopTimer(id);
    timers.set(
      id,
      setTimeout(() => dismiss(id), visibleMs),
    );
  };

  return {
    getToasts: () => toasts,
    subscribe(listener: Listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    show(toast: Omit<Toast, 'id'>): number {
      const id = nextId++;
      toasts = [...toasts, { ...toast, id }];
      emit();
      startTimer(id);
      return id;
    },
    dismiss,
    /** Keeps a notice on screen until every hold on it is released. */
    hold(id: number) {
      if (!shown(id)) return;
      holds.set(id, (holds.get(id) ?? 0) + 1);
      stopTimer(id);
    },
    release(id: number) {
      const count = holds.get(id);
      if (count === undefined || !shown(id)) return;
      if (count > 1) {
        holds.set(id, count - 1);
        return;
      }
      holds.delete(id);
      startTimer(id);
    },
  };
}

export type ToastStore = ReturnType<typeof createToastStore>;

/** The window's notices. */
export const toastStore = createToastStore();

export function showToast(toast: Omit<Toast, 'id'>): number {
  return toastStore.show(toast);
}
