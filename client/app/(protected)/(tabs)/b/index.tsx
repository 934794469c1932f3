import { PendingScreen } from '../../../../core/ui/PendingScreen';

export default function BookmarksScreen() {
  return <PendingScreen title="Bookmarks" icon="bookmark" />;
}
