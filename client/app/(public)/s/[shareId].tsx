import { PendingScreen } from '../../../core/ui/PendingScreen';

export default function ShareScreen() {
  return <PendingScreen title="Shared content" icon="share" landmark />;
}
