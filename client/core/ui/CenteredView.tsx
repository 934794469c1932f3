import type { CSSProperties, ReactNode } from 'react';

/** A full-size column with its content centred; shared by placeholder and error screens. */
export const CENTERED_COLUMN_STYLE: CSSProperties = {
  flex: 1,
  display: 'flex',
  flexDirection: 'column',
  alignItems: 'center',
  justifyContent: 'center',
  gap: 12,
  padding: 24,
  color: 'CanvasText',
  fontFamily: 'Inter, system-ui, sans-serif',
};

/** A full-size column that centres its content; the frame of every placeholder-like screen. */
export function CenteredView({ testId, children }: { testId: string; children: ReactNode }) {
  return (
    <main data-testid={testId} style={{ ...CENTERED_COLUMN_STYLE, textAlign: 'center' }}>
      {children}
    </main>
  );
}
