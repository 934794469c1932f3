import { PendingScreen } from '../../../../core/ui/PendingScreen';

export default function ConnectionsSettingsScreen() {
  return <PendingScreen title="Connections" icon="integration" />;
}
