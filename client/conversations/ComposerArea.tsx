import { useCallback, useEffect, useState } from 'react';
import { useActiveWorkspace } from '../workspace/ActiveWorkspaceContext';
import { BlockedNotice } from '../workspace/BlockedNotice';
import { useCurrentUserId } from '../workspace/useCurrentUserId';
import { useEditRequest } from './actions/editRequests';
import { Composer, type ComposerProps } from './composer/Composer';
import type { EditableMessage } from './composer/composerState';
import { EMessageRole, type MessageRecord } from './messages/messageRecord';
import type { Conversation } from './view/useConversation';
import styles from './ComposerArea.module.css';

export interface ComposerAreaProps extends Pick<
  ComposerProps,
  | 'roomDefaultModel'
  | 'channelName'
  | 'enableConnectors'
  | 'placeholder'
  | 'canManageMembers'
  | 'onMentionedOutsideRoom'
  | 'dmUserIds'
  | 'initialText'
  | 'onTextChange'
  | 'showMentionActions'
  | 'fill'
  | 'onSent'
> {
  conversation: Conversation;
  /**
   * The message being edited, when the view owns it. Without these the area keeps the state
   * itself; either way a message's Edit action (`requestEdit`) starts an edit here.
   */
  editingMessage?: EditableMessage | null;
  onEditingChange?: (message: EditableMessage | null) => void;
  /** Nothing may be sent yet (a new direct message with nobody chosen). */
  sendBlocked?: boolean;
}

/** The newest message of the signed-in user that can still be edited, newest first. */
export function lastEditableMessage(
  items: readonly MessageRecord[],
  userId: string | undefined,
): MessageRecord | null {
  if (!userId) return null;
  for (let i = items.length - 1; i >= 0; i -= 1) {
    const item = items[i]!;
    if (item.isEphemeral || item.isDeleted) continue;
    if (item.role === EMessageRole.User && item.userId === userId) return item;
  }
  return null;
}

/**
 * Where a conversation's message box goes; a blocked member reads why they cannot post instead.
 * The box sends through the view's chat controller and keeps a draft per room and thread.
 */
export function ComposerArea({
  conversation,
  editingMessage: editingProp,
  onEditingChange: onEditingProp,
  sendBlocked = false,
  ...rest
}: ComposerAreaProps) {
  const { activeWorkspaceBlocked, activeWorkspaceId } = useActiveWorkspace();
  const userId = useCurrentUserId();
  const [ownEditing, setOwnEditing] = useState<EditableMessage | null>(null);
  const controlled = onEditingProp !== undefined;
  const editingMessage = controlled ? (editingProp ?? null) : ownEditing;
  const onEditingChange = controlled ? onEditingProp : setOwnEditing;
  const { target, controller, chatState, items } = conversation;
  // A message's Edit action hands the message over; the box takes it into edit mode at once, so
  // a later Edit on another message replaces the one being edited.
  const [requested, endRequest] = useEditRequest(target.roomId, target.threadRootId);
  useEffect(() => {
    if (!requested) return;
    onEditingChange({ id: requested.id, content: requested.content });
    endRequest();
  }, [requested, onEditingChange, endRequest]);
  const lastOwnMessage = useCallback(() => lastEditableMessage(items, userId), [items, userId]);
  return (
    <footer data-testid="composer-area" className={styles.area}>
      {activeWorkspaceBlocked ? (
        <BlockedNotice />
      ) : (
        <Composer
          {...rest}
          roomId={target.roomId}
          threadRootId={target.threadRootId ?? null}
          workspaceId={activeWorkspaceId ?? undefined}
          controller={controller}
          canSend={chatState?.isConnected === true && !sendBlocked}
          editingMessage={editingMessage}
          onEditingChange={onEditingChange}
          lastOwnMessage={lastOwnMessage}
        />
      )}
    </footer>
  );
}
