import { useEffect } from 'react';
import { APP_NAME } from '../../core/env/appManifest';
import { SectionFrame } from '../../core/navigation/SectionFrame';
import { LandingThreadScreen } from '../../rooms/landing/LandingThreadScreen';
import styles from '../../rooms/landing/LandingThreadScreen.module.css';

/**
 * The signed-in home: the sidebar in the side panel and the landing thread, where writing starts
 * a new thread. The window's title goes back to the product's name whenever the window comes to
 * the front here (a room screen left it on the room's name).
 */
export default function LandingScreen() {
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
      <div className={styles.screen} data-testid="home-screen">
        <LandingThreadScreen />
      </div>
    </SectionFrame>
  );
}
