import { PendingScreen } from '../../../../core/ui/PendingScreen';

export default function DirectMessagesScreen() {
  return <PendingScreen title="DMs" icon="message-dots-circle" />;
}
