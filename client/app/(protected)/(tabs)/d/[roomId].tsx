import { ComposerArea } from '../../../../conversations/ComposerArea';
import { PendingScreen } from '../../../../core/ui/PendingScreen';

export default function DirectMessageRoomScreen() {
  return (
    <div style={{ flex: 1, display: 'flex', flexDirection: 'column', minHeight: 0 }}>
      <PendingScreen title="Direct message" />
      <ComposerArea />
    </div>
  );
}
