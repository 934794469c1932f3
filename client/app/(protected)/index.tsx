import { PendingScreen } from '../../core/ui/PendingScreen';

export default function LandingScreen() {
  return <PendingScreen title="New conversation" />;
}
