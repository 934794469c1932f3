import { CenteredView } from './CenteredView';

/** Stands in for a screen whose feature is not part of this build yet, and says so. */
export function PendingScreen({ title }: { title: string }) {
  return (
    <CenteredView testId="pending-screen">
      <h1 style={{ fontSize: 20, margin: 0 }}>{title}</h1>
      <p style={{ margin: 0 }}>This screen is not available in this build yet.</p>
    </CenteredView>
  );
}
