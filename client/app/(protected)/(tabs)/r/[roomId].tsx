import { ComposerArea } from '../../../../conversations/ComposerArea';
import { PendingScreen } from '../../../../core/ui/PendingScreen';

export default function RoomScreen() {
  return (
    <div style={{ flex: 1, display: 'flex', flexDirection: 'column', minHeight: 0 }}>
      <PendingScreen title="Room" />
      <ComposerArea />
    </div>
  );
}
