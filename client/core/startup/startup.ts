import { ENV } from '../env/env';
import { installQuitHandshake } from '../host/quitHandshake';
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
  // Before anything can write: a window closed at any moment lets the page store what it holds.
  installQuitHandshake();
  startLanguage();
  configureSplashScreen();
  setForegroundNotificationHandler();
}
