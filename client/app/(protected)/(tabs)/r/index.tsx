import { ThreadFolderList } from '../../../../rooms/sidebar/ThreadFolderList';

export default function ThreadsScreen() {
  return <ThreadFolderList />;
}
