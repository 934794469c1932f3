import { PendingScreen } from '../../../../core/ui/PendingScreen';

export default function ConnectorsSettingsScreen() {
  return <PendingScreen title="Connectors" icon="integration" />;
}
