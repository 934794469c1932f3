import { useSearchParams } from 'react-router';
import { APP_NAME } from '../../core/env/appManifest';
import { CenteredView } from '../../core/ui/CenteredView';

export default function LoginScreen() {
  const [params] = useSearchParams();
  const returnTo = params.get('returnTo') || '/';
  return (
    <CenteredView testId="login-screen">
      <h1 style={{ fontSize: 24, margin: 0 }}>{APP_NAME}</h1>
      <p style={{ margin: 0 }}>Sign-in is not available in this build yet.</p>
      <p style={{ margin: 0 }}>
        After signing in you would return to{' '}
        <code data-testid="login-return-to" style={{ fontFamily: 'RobotoMono, monospace' }}>
          {returnTo}
        </code>
      </p>
    </CenteredView>
  );
}
