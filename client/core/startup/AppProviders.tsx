import type { ReactNode } from 'react';
import { SessionProvider } from '../session/SessionContext';
import type { SessionStore } from '../session/sessionStore';
import { ColorModeProvider } from '../theme/ColorModeProvider';
import {
  FeatureFlagsProvider,
  LanguageProvider,
  OverlayHost,
  ThemeProvider,
} from './providerSlots';
import { ToastArea } from './ToastArea';

/** The application-wide services around the screen stack, outermost first. */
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
            <FeatureFlagsProvider>
              <OverlayHost>
                {children}
                <ToastArea />
              </OverlayHost>
            </FeatureFlagsProvider>
          </SessionProvider>
        </ThemeProvider>
      </LanguageProvider>
    </ColorModeProvider>
  );
}
