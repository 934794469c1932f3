import { JoinScreen } from '../../workspace/JoinScreen';

export default function JoinRoute() {
  return <JoinScreen />;
}
