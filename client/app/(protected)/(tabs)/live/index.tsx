import { PendingScreen } from '../../../../core/ui/PendingScreen';

export default function LiveCallsScreen() {
  return <PendingScreen title="Live Calls" icon="video-recorder" />;
}
