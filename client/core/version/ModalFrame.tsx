import { useEffect, useId, type ReactNode } from 'react';

/**
 * A centred modal panel over a dimmed window. Without `onDismiss` neither Escape nor a click
 * outside closes it: the caller's buttons are the only way out.
 */
export function ModalFrame({
  title,
  onDismiss,
  testId,
  children,
}: {
  title: string;
  onDismiss?: () => void;
  testId?: string;
  children: ReactNode;
}) {
  const titleId = useId();
  useEffect(() => {
    if (!onDismiss) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onDismiss();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onDismiss]);
  return (
    <div
      onClick={onDismiss}
      style={{
        position: 'fixed',
        inset: 0,
        zIndex: 900,
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        background: 'rgba(0, 0, 0, 0.45)',
      }}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        data-testid={testId}
        onClick={(event) => event.stopPropagation()}
        style={{
          display: 'flex',
          flexDirection: 'column',
          gap: 12,
          width: 'min(440px, calc(100vw - 32px))',
          padding: 24,
          borderRadius: 12,
          background: 'Canvas',
          color: 'CanvasText',
          fontFamily: 'Inter, system-ui, sans-serif',
          boxShadow: '0 12px 40px rgba(0, 0, 0, 0.3)',
        }}
      >
        <h2 id={titleId} style={{ margin: 0, fontSize: 18 }}>
          {title}
        </h2>
        {children}
      </div>
    </div>
  );
}
