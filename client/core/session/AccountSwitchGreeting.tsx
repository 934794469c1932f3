import { useEffect } from 'react';
import { useTranslation } from '../i18n/useTranslation';
import { showToast } from '../ui/toastStore';
import { takeAccountSwitchGreeting } from './sessionService';

const SHOW_AFTER_MS = 500;

/** The "Logged into" notice after an account change; the stored greeting is read once. */
export function AccountSwitchGreeting() {
  const { t } = useTranslation('profile');
  useEffect(() => {
    const show = setTimeout(() => {
      const greeting = takeAccountSwitchGreeting();
      if (!greeting) return;
      showToast({
        type: 'success',
        title: t('loggedInto', 'Logged into {{name}}', { name: greeting.name }),
        message: greeting.email || undefined,
        person: { name: greeting.name, email: greeting.email, picture: greeting.picture },
        testId: 'account-switch-toast',
      });
    }, SHOW_AFTER_MS);
    return () => clearTimeout(show);
    // The greeting is taken once, so a later run (another language) finds nothing to show.
  }, [t]);
  return null;
}
