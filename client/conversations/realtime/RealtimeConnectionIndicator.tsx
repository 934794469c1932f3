import { useContext, useEffect, useState, useSyncExternalStore } from 'react';
import { useTranslation } from '../../core/i18n/useTranslation';
import { useIsOnline } from '../../core/session/useIsOnline';
import { connectionNotice, type ConnectionNotice } from './connectionNotice';
import { RealtimeGatewayContext } from './realtimeContext';
import styles from './RealtimeConnectionIndicator.module.css';

// A reconnect that succeeds within this time is not worth showing.
const SHOW_AFTER_MS = 1500;

export function RealtimeConnectionIndicator() {
  const gateway = useContext(RealtimeGatewayContext);
  const online = useIsOnline();
  const { t } = useTranslation('app');
  const status = useSyncExternalStore(
    (listener) => gateway?.subscribeState(listener) ?? (() => {}),
    () => gateway?.connectionStatus ?? 'disconnected',
  );
  const [hasConnected, setHasConnected] = useState(false);
  if (status === 'connected' && !hasConnected) setHasConnected(true);

  const notice = connectionNotice({
    status,
    online,
    hasWorkspace: gateway?.currentWorkspaceId != null,
    hasConnected,
  });
  // The notice that has lasted long enough to be shown; a new episode waits again.
  const [shown, setShown] = useState<ConnectionNotice>(null);
  if (!notice && shown !== null) setShown(null);
  useEffect(() => {
    if (!notice) return;
    const timer = setTimeout(() => setShown(notice), SHOW_AFTER_MS);
    return () => clearTimeout(timer);
  }, [notice]);

  if (!notice || !shown) return null;
  const text = {
    offline: t('realtime.offline', 'Offline'),
    reconnecting: t('realtime.reconnecting', 'Reconnecting…'),
    unavailable: t('realtime.unavailable', 'Live updates paused'),
  }[notice];
  return (
    <div
      data-testid="realtime-connection-indicator"
      data-notice={notice}
      role="status"
      aria-live="polite"
      className={`${styles.pill} ${notice === 'reconnecting' ? styles.reconnecting : ''}`}
    >
      <span aria-hidden className={styles.dot} />
      {text}
    </div>
  );
}
