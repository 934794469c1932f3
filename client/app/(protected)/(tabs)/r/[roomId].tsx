import { PendingScreen } from '../../../../core/ui/PendingScreen';

export default function RoomScreen() {
  return <PendingScreen title="Room" />;
}
