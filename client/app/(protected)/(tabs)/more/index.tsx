import { PendingScreen } from '../../../../core/ui/PendingScreen';

export default function MoreScreen() {
  return <PendingScreen title="More" />;
}
