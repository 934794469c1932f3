import { PendingScreen } from '../../../../../core/ui/PendingScreen';

export default function SearchRoomScreen() {
  return <PendingScreen title="Search result" icon="search" />;
}
