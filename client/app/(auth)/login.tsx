import { useState } from 'react';
import { Navigate, useSearchParams } from 'react-router';
import {
  APPLE_CONNECTION,
  GOOGLE_CONNECTION,
  authSetting,
  termsUrl,
} from '../../core/auth/authConfig';
import { safeReturnTo } from '../../core/auth/safeReturnTo';
import { AlertDialog } from '../../core/session/AlertDialog';
import { useSessionService, useSessionState } from '../../core/session/SessionContext';
import { useIsOnline } from '../../core/session/useIsOnline';
import { CenteredView } from '../../core/ui/CenteredView';
import { Spinner } from '../../core/ui/Spinner';

type Method = 'google' | 'apple' | 'email';

const METHODS: Record<Method, { label: string; log: string; failure: string; testId: string }> = {
  google: {
    label: 'Continue with Google',
    log: 'Google login error:',
    failure: 'Unable to log in with Google. Please try again.',
    testId: 'login-google',
  },
  apple: {
    label: 'Continue with Apple',
    log: 'Apple login error:',
    failure: 'Unable to log in with Apple. Please try again.',
    testId: 'login-apple',
  },
  email: {
    label: 'Continue with Email',
    log: 'Email login error:',
    failure: 'Unable to log in. Please try again.',
    testId: 'login-email',
  },
};

const CONNECTIONS: Record<Method, string | undefined> = {
  google: GOOGLE_CONNECTION,
  apple: APPLE_CONNECTION,
  email: undefined,
};

/** Where a signed-in window goes from here: the return path, an invitation, or home. */
function signedInTarget(params: URLSearchParams): string {
  const returnTo = params.get('returnTo');
  if (returnTo) return safeReturnTo(returnTo);
  const token = params.get('token');
  if (token) return `/join?token=${encodeURIComponent(token)}`;
  return '/';
}

export default function LoginScreen() {
  const [params] = useSearchParams();
  const { isLoading, isAuthenticated } = useSessionState();
  const session = useSessionService();
  const online = useIsOnline();
  const [running, setRunning] = useState<Method | null>(null);
  const [failure, setFailure] = useState<string | null>(null);

  if (isLoading) {
    return (
      <CenteredView testId="login-loading">
        <Spinner size="large" />
      </CenteredView>
    );
  }
  if (isAuthenticated) return <Navigate to={signedInTarget(params)} replace />;

  const returnTo = params.get('returnTo') ?? undefined;
  const start = async (method: Method) => {
    setRunning(method);
    try {
      await session.login({ returnTo, connection: CONNECTIONS[method] });
    } catch (error) {
      console.error('[Auth]', METHODS[method].log, error);
      setFailure(METHODS[method].failure);
      setRunning(null);
    }
  };
  const disabled = running !== null || !online;
  const button = (method: Method, primary = false) => (
    <button
      type="button"
      data-testid={METHODS[method].testId}
      disabled={disabled}
      onClick={() => void start(method)}
      style={{
        width: '100%',
        padding: '10px 16px',
        borderRadius: 8,
        fontSize: 15,
        cursor: disabled ? 'default' : 'pointer',
        border: primary ? 'none' : '1px solid rgba(128, 128, 128, 0.5)',
        background: primary ? '#2563eb' : 'transparent',
        color: primary ? '#fff' : 'inherit',
      }}
    >
      {running === method ? 'Signing in...' : METHODS[method].label}
    </button>
  );

  return (
    <CenteredView testId="login-screen">
      <div
        style={{
          width: '100%',
          maxWidth: 400,
          display: 'flex',
          flexDirection: 'column',
          alignItems: 'center',
          gap: 12,
        }}
      >
        <img src="/public/assets/logo.png" alt="Nimbrel" width={56} height={56} />
        <h1 style={{ fontSize: 24, margin: 0 }}>Welcome to Nimbrel</h1>
        {button('google')}
        {button('apple')}
        <div
          aria-hidden
          style={{ display: 'flex', alignItems: 'center', gap: 8, width: '100%', opacity: 0.7 }}
        >
          <hr style={{ flex: 1 }} />
          <span>OR</span>
          <hr style={{ flex: 1 }} />
        </div>
        {button('email', true)}
        {!online && (
          <p data-testid="login-offline" role="alert" style={{ margin: 0, color: '#dc2626' }}>
            Connect to the internet to sign in.
          </p>
        )}
        <p style={{ margin: 0, fontSize: 12, opacity: 0.8 }}>
          {'By continuing you agree to our '}
          <a href={termsUrl()} target="_blank" rel="noopener noreferrer">
            Terms
          </a>
          {' and '}
          <a href={authSetting('privacyPolicyUrl')} target="_blank" rel="noopener noreferrer">
            Privacy Policy
          </a>
          .
        </p>
        {/* The return path, for tests and support: it is otherwise only in the address. */}
        <span data-testid="login-return-to" hidden>
          {safeReturnTo(returnTo ?? '/')}
        </span>
      </div>
      {failure && (
        <AlertDialog
          testId="login-error-alert"
          title="Login Failed"
          message={failure}
          onClose={() => setFailure(null)}
        />
      )}
    </CenteredView>
  );
}
