import { PendingScreen } from '../../../../core/ui/PendingScreen';

export default function DirectMessageRoomScreen() {
  return <PendingScreen title="Direct message" />;
}
