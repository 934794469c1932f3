import { ComposerArea } from '../../../../conversations/ComposerArea';
import { PendingScreen } from '../../../../core/ui/PendingScreen';
import styles from '../../../../conversations/RoomScreen.module.css';

export default function RoomScreen() {
  return (
    <div className={styles.room}>
      <PendingScreen title="Room" />
      <ComposerArea />
    </div>
  );
}
