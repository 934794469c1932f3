import { PendingScreen } from '../../../../../core/ui/PendingScreen';

export default function AllRepliesScreen() {
  return <PendingScreen title="Replies" icon="bell" />;
}
