import { PeopleScreen } from '../../../../workspace/PeopleScreen';

export default function PeopleSettingsScreen() {
  return <PeopleScreen />;
}
