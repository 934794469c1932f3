import { PendingScreen } from '../../../../core/ui/PendingScreen';

export default function ActivitiesScreen() {
  return <PendingScreen title="Activities" icon="bell" />;
}
