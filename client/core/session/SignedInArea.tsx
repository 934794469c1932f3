import { useEffect, type ReactNode } from 'react';
import { Navigate } from 'react-router';
import {
  schedulePreloadHotRouteBundles,
  schedulePreloadMarkdownParser,
} from '../navigation/preloading';
import { useTranslation } from '../i18n/useTranslation';
import { ERROR_ROUTE } from '../navigation/returnTo';
import { CenteredText, CenteredView } from '../ui/CenteredView';
import { Spinner } from '../ui/Spinner';
import { UpdateDialogs } from '../version/UpdateDialogs';
import { AccountDeletedScreen } from './AccountDeletedScreen';
import { AccountSwitchGreeting } from './AccountSwitchGreeting';
import { useSessionState } from './SessionContext';
import styles from './SignedInArea.module.css';

/**
 * The signed-in area once a user is present. Keyed by the active account, so switching accounts
 * rebuilds everything inside from scratch and no state of one account reaches another.
 */
export function SignedInArea({ children }: { children: ReactNode }) {
  const { networkError, isInitialized, isSwitchingAccount, isAccountDeleted, activeAccountId } =
    useSessionState();
  const { t } = useTranslation();
  if (networkError) return <Navigate to={ERROR_ROUTE} replace />;
  if (!isInitialized) {
    return (
      <CenteredView testId="session-initializing">
        <Spinner size="large" />
      </CenteredView>
    );
  }
  if (isSwitchingAccount) {
    return (
      <CenteredView testId="switching-account">
        <Spinner size="large" />
        <CenteredText>
          {t('components.session.switchingAccount', 'Switching account...')}
        </CenteredText>
      </CenteredView>
    );
  }
  if (isAccountDeleted) return <AccountDeletedScreen />;
  return <SignedInStack key={activeAccountId ?? 'none'}>{children}</SignedInStack>;
}

function SignedInStack({ children }: { children: ReactNode }) {
  // The most used screens and the Markdown parser load at the first idle moment.
  useEffect(() => {
    schedulePreloadHotRouteBundles();
    schedulePreloadMarkdownParser();
  }, []);
  return (
    <div data-testid="signed-in-area" className={styles.area}>
      {children}
      {/* The update-required dialog and update-available pop-up sit beside the signed-in stack. */}
      <UpdateDialogs />
      <AccountSwitchGreeting />
    </div>
  );
}
