import type { ReactNode } from 'react';
import { LanguageProvider } from '../i18n/LanguageProvider';
import { SessionProvider } from '../session/SessionContext';
import type { SessionStore } from '../session/sessionStore';
import { ColorModeProvider } from '../theme/ColorModeProvider';
import { ThemeProvider } from '../theme/ThemeProvider';
import { OverlayHost } from '../ui/OverlayHost';

/**
 * The application-wide services around the screen stack, outermost first. Feature flags need no
 * provider of their own: `useFeatureFlags` reads the stores, which follow the signed-in user.
 */
export function AppProviders({
  sessionStore,
  children,
}: {
  sessionStore?: SessionStore;
  children: ReactNode;
}) {
  return (
    <ColorModeProvider>
      <LanguageProvider>
        <ThemeProvider>
          <SessionProvider store={sessionStore}>
            <OverlayHost>{children}</OverlayHost>
          </SessionProvider>
        </ThemeProvider>
      </LanguageProvider>
    </ColorModeProvider>
  );
}
