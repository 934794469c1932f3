import { useState, useSyncExternalStore } from 'react';
import { useTranslation } from '../i18n/useTranslation';
import { getDismissedUpdateVersion, setDismissedUpdateVersion } from './dismissedUpdateVersion';
import type { VersionCheck } from './useVersionCheck';
import { shouldShowUpdatePopup } from './versionCheck';

const SMALL_SPACING = 8;
const SMALL_CONTAINER_WIDTH = 400;
const SMALL_SCREEN_MAX_WIDTH = 768;

function subscribeToWidth(listener: () => void): () => void {
  window.addEventListener('resize', listener);
  return () => window.removeEventListener('resize', listener);
}

const windowWidth = () => window.innerWidth;

/** Offers an optional update; "Later" silences it until a newer version is announced. */
export function UpdateAvailablePopup({ check }: { check: VersionCheck }) {
  const { t } = useTranslation();
  const width = useSyncExternalStore(subscribeToWidth, windowWidth, () => SMALL_CONTAINER_WIDTH);
  // Read once per mount; "Later" updates both storage and this copy.
  const [dismissed, setDismissed] = useState(getDismissedUpdateVersion);
  if (!shouldShowUpdatePopup(check, dismissed)) return null;
  const later = () => {
    const version = check.latestVersion ?? null;
    setDismissedUpdateVersion(version);
    setDismissed(version);
  };
  const small = width <= SMALL_SCREEN_MAX_WIDTH;
  return (
    <div
      role="status"
      data-testid="update-available"
      style={{
        position: 'fixed',
        zIndex: 800,
        top: small ? `calc(env(safe-area-inset-top, 0px) + ${SMALL_SPACING}px)` : undefined,
        bottom: small ? undefined : 16,
        right: small ? undefined : 16,
        left: small ? '50%' : undefined,
        transform: small ? 'translateX(-50%)' : undefined,
        width: small
          ? Math.min(width - 2 * SMALL_SPACING, SMALL_CONTAINER_WIDTH)
          : SMALL_CONTAINER_WIDTH,
        display: 'flex',
        alignItems: 'center',
        gap: 8,
        padding: 12,
        borderRadius: 10,
        background: 'Canvas',
        color: 'CanvasText',
        boxShadow: '0 6px 24px rgba(0, 0, 0, 0.25)',
        fontFamily: 'Inter, system-ui, sans-serif',
        boxSizing: 'border-box',
      }}
    >
      <span style={{ flex: 1 }}>{t('update.available.title', 'Update available')}</span>
      <button type="button" onClick={later}>
        {t('update.available.later', 'Later')}
      </button>
      <button type="button" onClick={() => void check.update()}>
        {t('update.available.update', 'Update')}
      </button>
    </div>
  );
}
