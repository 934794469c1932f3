import { SectionFrame } from '../../core/navigation/SectionFrame';
import { PendingScreen } from '../../core/ui/PendingScreen';

export default function LandingScreen() {
  return (
    <SectionFrame>
      <PendingScreen title="New conversation" icon="compose" />
    </SectionFrame>
  );
}
