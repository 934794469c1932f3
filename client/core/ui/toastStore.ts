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

/** The notices on screen; plain TypeScript so that engines can raise one too. */
export function createToastStore(visibleMs = TOAST_VISIBLE_MS) {
  let toasts: readonly Toast[] = [];
  let nextId = 1;
  const listeners = new Set<Listener>();
  const emit = () => listeners.forEach((listener) => listener());

  const dismiss = (id: number) => {
    if (!toasts.some((toast) => toast.id === id)) return;
    toasts = toasts.filter((toast) => toast.id !== id);
    emit();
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
      setTimeout(() => dismiss(id), visibleMs);
      return id;
    },
    dismiss,
  };
}

export type ToastStore = ReturnType<typeof createToastStore>;

/** The window's notices. */
export const toastStore = createToastStore();

export function showToast(toast: Omit<Toast, 'id'>): number {
  return toastStore.show(toast);
}
