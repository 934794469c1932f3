import { ComposerArea } from '../../../../conversations/ComposerArea';
import { PendingScreen } from '../../../../core/ui/PendingScreen';
import styles from '../../../../conversations/RoomScreen.module.css';

export default function DirectMessageRoomScreen() {
  return (
    <div className={styles.room}>
      <PendingScreen title="Direct message" icon="message-dots-circle" />
      <ComposerArea />
    </div>
  );
}
