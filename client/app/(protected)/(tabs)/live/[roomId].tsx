import { PendingScreen } from '../../../../core/ui/PendingScreen';

export default function LiveRoomScreen() {
  return <PendingScreen title="Live call" icon="video-recorder" />;
}
