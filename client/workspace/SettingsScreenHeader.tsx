import type { ReactNode } from 'react';
import { useNavigate } from 'react-router';
import { SETTINGS_ROUTE } from '../core/navigation/routes';
import { useIsSmallScreen } from '../core/navigation/screenSize';

/**
 * The title row of a settings screen. The small layout has no side panel to go back through, so
 * it gets a back button to the settings list there.
 */
export function SettingsScreenHeader({
  title,
  backLabel,
  children,
}: {
  title: string;
  backLabel: string;
  children?: ReactNode;
}) {
  const navigate = useNavigate();
  const small = useIsSmallScreen();
  return (
    <header style={{ display: 'flex', alignItems: 'center', gap: 8 }}>
      {small && (
        <button type="button" aria-label={backLabel} onClick={() => void navigate(SETTINGS_ROUTE)}>
          {'\u2190'}
        </button>
      )}
      <h1 style={{ fontSize: 20, margin: 0, flex: 1 }}>{title}</h1>
      {children}
    </header>
  );
}
