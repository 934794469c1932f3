import type { ReactNode } from 'react';

/** A full-size column that centres its content; the frame of every placeholder-like screen. */
export function CenteredView({ testId, children }: { testId: string; children: ReactNode }) {
  return (
    <main
      data-testid={testId}
      style={{
        flex: 1,
        display: 'flex',
        flexDirection: 'column',
        alignItems: 'center',
        justifyContent: 'center',
        gap: 12,
        padding: 24,
        color: 'CanvasText',
        fontFamily: 'Inter, system-ui, sans-serif',
        textAlign: 'center',
      }}
    >
      {children}
    </main>
  );
}
