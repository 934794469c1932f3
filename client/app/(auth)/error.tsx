import type { TFunction } from 'i18next';
import { Navigate, useNavigate } from 'react-router';
import { LOGIN_ROUTE } from '../../core/navigation/returnTo';
import { useSessionService, useSessionState } from '../../core/session/SessionContext';
import { Button } from '../../core/ui/Button';
import {
  CenteredActions,
  CenteredArt,
  CenteredText,
  CenteredView,
} from '../../core/ui/CenteredView';
import { useTranslation } from '../../core/i18n/useTranslation';

const NO_CREDENTIALS = 'No credentials were found in the store.';

interface ErrorView {
  title: string;
  description?: string;
}

/** What to show for the provider's error; invalid-state covers the client's own state checks. */
function describeProviderError(t: TFunction, error: Error | null): ErrorView {
  const code = (error as { error?: unknown } | null)?.error;
  const message = error?.message ?? '';
  if (message === 'email_not_verified' || code === 'email_not_verified') {
    return {
      title: t('components.login.verifyEmail', 'Verify your email'),
      description: t(
        'components.login.verifyEmailHint',
        'Click the link in the email to verify your email',
      ),
    };
  }
  if (
    message === 'invalid_state' ||
    message === 'Invalid state' ||
    code === 'invalid_state' ||
    code === 'missing_transaction' ||
    code === 'state_mismatch'
  ) {
    return {
      title: t('components.login.invalidState', 'Invalid state'),
      description: t('components.login.loginAgain', 'Login again to continue'),
    };
  }
  return { title: t('errors.generic', 'Error. Please try again.') };
}

export default function SessionErrorScreen() {
  const { networkError, error } = useSessionState();
  const session = useSessionService();
  const navigate = useNavigate();
  const { t } = useTranslation();

  if (networkError) {
    return (
      <CenteredView testId="session-error-screen" landmark>
        <CenteredArt icon="error" />
        <h1>{t('errors.network', 'Network Error')}</h1>
        <CenteredText>
          {t('errors.checkConnection', 'Please check your internet connection and try again.')}
        </CenteredText>
        <CenteredActions>
          <Button
            variant="primary"
            data-testid="session-error-reload"
            onClick={() => window.location.reload()}
          >
            {t('actions.reload', 'Reload')}
          </Button>
        </CenteredActions>
      </CenteredView>
    );
  }
  if (error?.message === NO_CREDENTIALS) return <Navigate to={LOGIN_ROUTE} replace />;

  const view = describeProviderError(t, error);
  const backToLogin = async () => {
    await session.clearSessionAndForget();
    void navigate(LOGIN_ROUTE, { replace: true });
  };
  return (
    <CenteredView testId="session-error-screen" landmark>
      <CenteredArt icon="warning" />
      <h1>{view.title}</h1>
      {view.description && <CenteredText>{view.description}</CenteredText>}
      <CenteredActions>
        <Button
          variant="primary"
          data-testid="session-error-back-to-login"
          onClick={() => void backToLogin()}
        >
          {t('components.login.backToLogin', 'Back to login')}
        </Button>
      </CenteredActions>
    </CenteredView>
  );
}
