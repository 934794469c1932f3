import { useEffect, type ReactNode } from 'react';

/**
 * A modal panel drawn in the page (native dialogs are off in the shell). Escape or a click on the
 * scrim closes it unless it is a blocking notice (`dismissible` false), which only its own buttons
 * close.
 */
export function Dialog({
  title,
  testId,
  onClose,
  children,
  role = 'dialog',
  dismissible = true,
}: {
  title: string;
  testId: string;
  onClose: () => void;
  children: ReactNode;
  role?: 'dialog' | 'alertdialog';
  dismissible?: boolean;
}) {
  useEffect(() => {
    if (!dismissible) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onClose();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [onClose, dismissible]);
  return (
    <div
      onClick={(event) => {
        if (dismissible && event.target === event.currentTarget) onClose();
      }}
      style={{
        position: 'fixed',
        inset: 0,
        zIndex: 1100,
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        background: 'rgba(0, 0, 0, 0.4)',
      }}
    >
      <div
        role={role}
        aria-modal="true"
        aria-labelledby={`${testId}-title`}
        data-testid={testId}
        style={{
          minWidth: 300,
          maxWidth: 460,
          padding: 20,
          borderRadius: 12,
          background: 'Canvas',
          color: 'CanvasText',
          display: 'flex',
          flexDirection: 'column',
          gap: 12,
          fontFamily: 'Inter, system-ui, sans-serif',
        }}
      >
        <h2 id={`${testId}-title`} style={{ fontSize: 18, margin: 0 }}>
          {title}
        </h2>
        {children}
      </div>
    </div>
  );
}

/** The row of buttons at the foot of a dialog. */
export function DialogActions({ children }: { children: ReactNode }) {
  return (
    <div style={{ display: 'flex', justifyContent: 'flex-end', gap: 8, marginTop: 4 }}>
      {children}
    </div>
  );
}
