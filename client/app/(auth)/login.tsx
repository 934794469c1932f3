import type { TFunction } from 'i18next';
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
import { useTranslation } from '../../core/i18n/useTranslation';
import { CenteredView } from '../../core/ui/CenteredView';
import { Spinner } from '../../core/ui/Spinner';

type Method = 'google' | 'apple' | 'email';

const TEST_IDS: Record<Method, string> = {
  google: 'login-google',
  apple: 'login-apple',
  email: 'login-email',
};

const FAILURE_LOGS: Record<Method, string> = {
  google: 'Google login error:',
  apple: 'Apple login error:',
  email: 'Email login error:',
};

/** The button label and failure text of each method, in the current language. */
function methodTexts(t: TFunction, method: Method): { label: string; failure: string } {
  switch (method) {
    case 'google':
      return {
        label: t('components.login.continueWithGoogle', 'Continue with Google'),
        failure: t(
          'components.login.failedGoogle',
          'Unable to log in with Google. Please try again.',
        ),
      };
    case 'apple':
      return {
        label: t('components.login.continueWithApple', 'Continue with Apple'),
        failure: t(
          'components.login.failedApple',
          'Unable to log in with Apple. Please try again.',
        ),
      };
    case 'email':
      return {
        label: t('components.login.continueWithEmail', 'Continue with Email'),
        failure: t('components.login.failedGeneric', 'Unable to log in. Please try again.'),
      };
  }
}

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
  const { t } = useTranslation();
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

  // The provider's round trip drops this screen's parameters, so an invitation token travels as
  // the return path; otherwise the invitation would be lost by signing in.
  const returnTo =
    params.get('returnTo') ?? (params.get('token') ? signedInTarget(params) : undefined);
  const start = async (method: Method) => {
    setRunning(method);
    try {
      await session.login({ returnTo, connection: CONNECTIONS[method] });
    } catch (error) {
      console.error('[Auth]', FAILURE_LOGS[method], error);
      setFailure(methodTexts(t, method).failure);
      setRunning(null);
    }
  };
  const disabled = running !== null || !online;
  const button = (method: Method, primary = false) => (
    <button
      type="button"
      data-testid={TEST_IDS[method]}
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
      {running === method
        ? t('components.login.signingIn', 'Signing in...')
        : methodTexts(t, method).label}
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
        <h1 style={{ fontSize: 24, margin: 0 }}>
          {t('components.login.welcome', 'Welcome to Nimbrel')}
        </h1>
        {button('google')}
        {button('apple')}
        <div
          aria-hidden
          style={{ display: 'flex', alignItems: 'center', gap: 8, width: '100%', opacity: 0.7 }}
        >
          <hr style={{ flex: 1 }} />
          <span>{t('components.login.or', 'OR')}</span>
          <hr style={{ flex: 1 }} />
        </div>
        {button('email', true)}
        {!online && (
          <p data-testid="login-offline" role="alert" style={{ margin: 0, color: '#dc2626' }}>
            {t('components.login.offline', 'Connect to the internet to sign in.')}
          </p>
        )}
        <p style={{ margin: 0, fontSize: 12, opacity: 0.8 }}>
          {t('components.login.agreement', 'By continuing you agree to our ')}
          <a href={termsUrl()} target="_blank" rel="noopener noreferrer">
            {t('components.login.terms', 'Terms')}
          </a>
          {t('components.login.and', ' and ')}
          <a href={authSetting('privacyPolicyUrl')} target="_blank" rel="noopener noreferrer">
            {t('components.login.privacyPolicy', 'Privacy Policy')}
          </a>
          {t('components.login.agreementEnd', '.')}
        </p>
        {/* The return path, for tests and support: it is otherwise only in the address. */}
        <span data-testid="login-return-to" hidden>
          {safeReturnTo(returnTo ?? '/')}
        </span>
      </div>
      {failure && (
        <AlertDialog
          testId="login-error-alert"
          title={t('components.login.failed', 'Login Failed')}
          message={failure}
          onClose={() => setFailure(null)}
        />
      )}
    </CenteredView>
  );
}
