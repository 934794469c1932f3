import { useSyncExternalStore } from 'react';
import { toastStore as windowToasts, type ToastStore, type ToastType } from './toastStore';

const ACCENT: Readonly<Record<ToastType, string>> = {
  success: '#2e9d5b',
  warning: '#d49a1a',
  error: '#d64545',
};

/** Draws the window's notices along the top edge; each goes away by itself or on a click. */
export function Toaster({ store = windowToasts }: { store?: ToastStore }) {
  const toasts = useSyncExternalStore(store.subscribe, store.getToasts);
  if (toasts.length === 0) return null;
  return (
    <div
      aria-live="polite"
      style={{
        position: 'fixed',
        top: 12,
        left: '50%',
        transform: 'translateX(-50%)',
        zIndex: 1200,
        display: 'flex',
        flexDirection: 'column',
        gap: 8,
        fontFamily: 'Inter, system-ui, sans-serif',
      }}
    >
      {toasts.map((toast) => (
        <div
          key={toast.id}
          role={toast.type === 'error' ? 'alert' : 'status'}
          data-testid="toast"
          data-type={toast.type}
          onClick={() => store.dismiss(toast.id)}
          style={{
            minWidth: 240,
            maxWidth: 420,
            padding: '8px 14px',
            borderRadius: 10,
            borderLeft: `4px solid ${ACCENT[toast.type]}`,
            background: 'Canvas',
            color: 'CanvasText',
            boxShadow: '0 2px 12px rgba(0, 0, 0, 0.25)',
            cursor: 'pointer',
          }}
        >
          <strong style={{ display: 'block', fontSize: 13 }}>{toast.title}</strong>
          {toast.message && <span style={{ fontSize: 13, opacity: 0.8 }}>{toast.message}</span>}
        </div>
      ))}
    </div>
  );
}
