import { PendingScreen } from '../../../../../../core/ui/PendingScreen';

export default function BookmarkRoomScreen() {
  return <PendingScreen title="Bookmark" icon="bookmark" />;
}
