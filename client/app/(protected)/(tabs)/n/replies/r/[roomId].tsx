import { PendingScreen } from '../../../../../../core/ui/PendingScreen';

export default function ReplyThreadScreen() {
  return <PendingScreen title="Reply thread" icon="bell" />;
}
