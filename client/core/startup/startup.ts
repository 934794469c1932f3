import { ENV } from '../env/env';
import { initErrorReporting } from '../errors/initErrorReporting';
import { startLanguage } from '../i18n/startLanguage';
import { createQueryCache } from '../query/queryCache';
import { restoreIdentityProviderSession } from '../session/restoreIdentityProviderSession';
import { setForegroundNotificationHandler } from './foregroundNotifications';
import { configureSplashScreen } from './splashScreen';

/** Everything that runs when the entry script loads, before anything is drawn, in this order. */
export function runStartup(): void {
  initErrorReporting(ENV);
  createQueryCache();
  restoreIdentityProviderSession();
  startLanguage();
  configureSplashScreen();
  setForegroundNotificationHandler();
}
