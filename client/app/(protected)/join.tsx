import { PendingScreen } from '../../core/ui/PendingScreen';

export default function JoinScreen() {
  return <PendingScreen title="Join a workspace" />;
}
