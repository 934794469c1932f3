import { useEffect, useMemo, useState } from 'react';
import { MessageContentProvider } from '../../content/rendering';
import { useTranslation } from '../../core/i18n/useTranslation';
import { ComposerArea } from '../../conversations/ComposerArea';
import type { OutsidePerson } from '../../conversations/composer/mentionedOutsideRoom';
import { ConversationList } from '../../conversations/view/ConversationList';
import { useConversation, type ConversationTarget } from '../../conversations/view/useConversation';
import type { DMComposerProps } from '../dms/useDMSetup';
import { isRoomAccessLost } from '../roomAccess';
import { AddMentionedPeopleDialog } from '../sharing/AddMentionedPeopleDialog';
import { ThreadHeader } from './ThreadHeader';
import styles from './RoomScreen.module.css';

interface PaneProps {
  target: ConversationTarget;
  /** The history says the room is gone or closed to the user. */
  onAccessLost(): void;
  /** The room's default agent model (its channel settings), for the message box. */
  roomDefaultModel?: unknown;
  /** The user owns or administers the room (mentioned outsiders are looked up). */
  canManageMembers?: boolean;
  roomName?: string;
  onOpenThread(threadRootId: string): void;
  /** Code blocks open their expanded view in the room's code-preview panel. */
  onOpenCodePreview?(): void;
  /** DM screens: recipients, placeholder and the text carried between DMs. */
  composer?: DMComposerProps;
  /** Thread views: what their header does. */
  thread?: {
    onBack(): void;
    onOpenFiles(): void;
    onMarkRead(threadRootId: string, messageId: string): void;
  };
}

/** One conversation view with its message box: the room, or a thread of it under its header. */
export function ConversationPane({
  target,
  roomDefaultModel,
  canManageMembers,
  roomName,
  onOpenThread,
  onOpenCodePreview,
  onAccessLost,
  thread,
  composer,
}: PaneProps) {
  const { t } = useTranslation('chats');
  const conversation = useConversation(target, t('list.greeting'));
  const threadRootId = target.threadRootId;
  const latest = conversation.items.at(-1);
  const error = conversation.snapshot.error;
  // Mentioned people a send left outside the room, offered to an owner or admin to add.
  const [outsiders, setOutsiders] = useState<OutsidePerson[] | null>(null);
  useEffect(() => {
    if (isRoomAccessLost(error)) onAccessLost();
  }, [error, onAccessLost]);
  const contentHost = useMemo(
    () => ({
      room: roomName ? { name: roomName } : undefined,
      openCodePreview: onOpenCodePreview,
    }),
    [roomName, onOpenCodePreview],
  );
  return (
    <MessageContentProvider value={contentHost}>
      <div className={styles.pane} data-testid={threadRootId ? 'thread-view' : 'room-view'}>
        {threadRootId && thread && (
          <ThreadHeader
            roomId={target.roomId}
            threadRootId={threadRootId}
            roomName={roomName}
            latestReplyId={latest && !latest.isEphemeral ? latest.id : undefined}
            onBack={thread.onBack}
            onOpenFiles={thread.onOpenFiles}
            onMarkRead={(messageId) => thread.onMarkRead(threadRootId, messageId)}
          />
        )}
        <ConversationList conversation={conversation} onOpenThread={onOpenThread} />
        <ComposerArea
          key={target.roomId}
          conversation={conversation}
          roomDefaultModel={roomDefaultModel}
          canManageMembers={canManageMembers}
          channelName={roomName}
          onMentionedOutsideRoom={setOutsiders}
          {...composer}
        />
        {outsiders && (
          <AddMentionedPeopleDialog
            roomId={target.roomId}
            people={outsiders.map((person) => ({
              id: person.id,
              name: person.name,
              email: person.email,
              isWorkspaceMember: person.kind === 'workspace',
            }))}
            onClose={() => setOutsiders(null)}
          />
        )}
      </div>
    </MessageContentProvider>
  );
}
