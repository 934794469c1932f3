import { PendingScreen } from '../../../../core/ui/PendingScreen';

export default function SearchScreen() {
  return <PendingScreen title="Search" icon="search" />;
}
