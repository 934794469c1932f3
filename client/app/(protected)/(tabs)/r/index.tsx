import { PendingScreen } from '../../../../core/ui/PendingScreen';

export default function ThreadsScreen() {
  return <PendingScreen title="Threads" />;
}
