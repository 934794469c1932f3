import { PendingScreen } from '../../../../core/ui/PendingScreen';

export default function AccountSettingsScreen() {
  return <PendingScreen title="Account" icon="user" />;
}
