import type { ComponentProps } from 'react';
import { useNavigate } from 'react-router';
import { SETTINGS_ROUTE } from '../core/navigation/routes';
import { useIsSmallScreen } from '../core/navigation/screenSize';
import { Screen } from '../core/ui/Screen';

/**
 * A settings screen. The small layout has no settings list beside the screen to go back
 * through, so it gets a back button to that list there.
 */
export function SettingsScreen({
  backLabel,
  ...screen
}: Omit<ComponentProps<typeof Screen>, 'back'> & { backLabel: string }) {
  const navigate = useNavigate();
  const small = useIsSmallScreen();
  return (
    <Screen
      {...screen}
      back={small ? { label: backLabel, onPress: () => void navigate(SETTINGS_ROUTE) } : undefined}
    />
  );
}
