import { APP_NAME } from '../../core/env/appManifest';
import { CenteredView } from '../../core/ui/CenteredView';

export default function SessionErrorScreen() {
  return (
    <CenteredView testId="session-error-screen">
      <h1 style={{ fontSize: 24, margin: 0 }}>{APP_NAME}</h1>
      <p style={{ margin: 0 }}>Your session could not be started.</p>
    </CenteredView>
  );
}
