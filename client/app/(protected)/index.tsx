import { useEffect } from 'react';
import { APP_NAME } from '../../core/env/appManifest';
import { useTranslation } from '../../core/i18n/useTranslation';
import { SectionFrame } from '../../core/navigation/SectionFrame';
import { CenteredArt, CenteredText, CenteredView } from '../../core/ui/CenteredView';

/**
 * The signed-in home: the sidebar in the side panel and, until the landing conversation is
 * there, a quiet empty state. The window's title goes back to the product's name whenever the
 * window comes to the front here (a room screen left it on the room's name).
 */
export default function LandingScreen() {
  const { t } = useTranslation('app');
  useEffect(() => {
    const reset = () => {
      document.title = APP_NAME;
    };
    reset();
    window.addEventListener('focus', reset);
    return () => window.removeEventListener('focus', reset);
  }, []);
  return (
    <SectionFrame>
      <CenteredView testId="home-screen">
        <CenteredArt icon="compose" />
        <CenteredText>
          {t('app:home.emptyTitle', { defaultValue: 'Pick a thread or channel from the sidebar' })}
        </CenteredText>
      </CenteredView>
    </SectionFrame>
  );
}
