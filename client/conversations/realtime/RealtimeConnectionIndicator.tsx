import { useContext, useEffect, useState, useSyncExternalStore } from 'react';
import { useTranslation } from '../../core/i18n/useTranslation';
import { useIsOnline } from '../../core/session/useIsOnline';
import { connectionNotice, type ConnectionNotice } from './connectionNotice';
import { RealtimeGatewayContext } from './realtimeContext';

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
      style={{
        position: 'fixed',
        right: 12,
        bottom: 12,
        zIndex: 1000,
        display: 'flex',
        alignItems: 'center',
        gap: 6,
        padding: '3px 10px',
        borderRadius: 999,
        background: 'rgba(60, 60, 67, 0.82)',
        color: '#fff',
        fontFamily: 'Inter, system-ui, sans-serif',
        fontSize: 12,
        pointerEvents: 'none',
      }}
    >
      <span
        aria-hidden
        style={{
          width: 6,
          height: 6,
          borderRadius: 3,
          background: notice === 'reconnecting' ? '#f5c451' : '#c7c7cc',
        }}
      />
      {text}
    </div>
  );
}
