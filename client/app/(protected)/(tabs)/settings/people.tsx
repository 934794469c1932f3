import { PendingScreen } from '../../../../core/ui/PendingScreen';

export default function PeopleSettingsScreen() {
  return <PendingScreen title="People" />;
}
