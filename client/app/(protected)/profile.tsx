import { PendingScreen } from '../../core/ui/PendingScreen';

export default function ProfileScreen() {
  return <PendingScreen title="Accounts and profile" />;
}
