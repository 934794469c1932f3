import { useActiveWorkspace } from '../workspace/ActiveWorkspaceContext';
import { BlockedNotice } from '../workspace/BlockedNotice';
import { MessageComposer, type MessageComposerProps } from './composer/MessageComposer';
import styles from './ComposerArea.module.css';

/** Where a room's message box goes; a blocked member reads why they cannot post instead. */
export function ComposerArea(props: MessageComposerProps) {
  const { activeWorkspaceBlocked } = useActiveWorkspace();
  return (
    <footer data-testid="composer-area" className={styles.area}>
      {activeWorkspaceBlocked ? <BlockedNotice /> : <MessageComposer {...props} />}
    </footer>
  );
}
