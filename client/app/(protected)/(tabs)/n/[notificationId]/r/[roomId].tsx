import { PendingScreen } from '../../../../../../core/ui/PendingScreen';

export default function NotificationRoomScreen() {
  return <PendingScreen title="Activity" icon="bell" />;
}
