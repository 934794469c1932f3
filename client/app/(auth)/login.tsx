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
import { useSessionService, useSessionState } from '../../core/session/SessionContext';
import { useIsOnline } from '../../core/session/useIsOnline';
import { useTranslation } from '../../core/i18n/useTranslation';
import { Button } from '../../core/ui/Button';
import { CenteredView } from '../../core/ui/CenteredView';
import { AlertDialog } from '../../core/ui/Dialog';
import { Spinner } from '../../core/ui/Spinner';
import styles from './login.module.css';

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
      <CenteredView testId="login-loading" landmark>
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
    <Button
      data-testid={TEST_IDS[method]}
      disabled={disabled}
      variant={primary ? 'primary' : 'secondary'}
      size="lg"
      fullWidth
      onClick={() => void start(method)}
    >
      {running === method
        ? t('components.login.signingIn', 'Signing in...')
        : methodTexts(t, method).label}
    </Button>
  );

  return (
    <CenteredView testId="login-screen" landmark>
      <div className={styles.card}>
        <img src="/public/assets/logo.png" alt="Nimbrel" className={styles.logo} />
        <h1 className={styles.title}>{t('components.login.welcome', 'Welcome to Nimbrel')}</h1>
        {button('google')}
        {button('apple')}
        <div aria-hidden className={styles.divider}>
          <hr />
          <span>{t('components.login.or', 'OR')}</span>
          <hr />
        </div>
        {button('email', true)}
        {!online && (
          <p data-testid="login-offline" role="alert" className={styles.offline}>
            {t('components.login.offline', 'Connect to the internet to sign in.')}
          </p>
        )}
        <p className={styles.legal}>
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
