import { PendingScreen } from '../../../../core/ui/PendingScreen';

export default function PreferencesSettingsScreen() {
  return <PendingScreen title="Preferences" />;
}
