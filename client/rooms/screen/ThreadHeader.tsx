import { useTranslation } from '../../core/i18n/useTranslation';
import { Button, Icon, IconButton, Menu, MenuItem, showToast } from '../../core/ui';
import { useMessageRecord } from '../../conversations/messages/useMessageRecord';
import { ENotificationLevel } from '../roomRecords';
import { updateReplyNotification } from '../roomsApi';
import { changeThreadMembership } from './threadMembership';
import styles from './RoomScreen.module.css';

export interface ThreadHeaderProps {
  roomId: string;
  threadRootId: string;
  roomName?: string;
  /** The newest reply shown, for "Mark as read". */
  latestReplyId?: string;
  onBack(): void;
  onOpenFiles(): void;
  onMarkRead(messageId: string): void;
}

/** Follows or mutes a thread: the root's membership changes at once and comes back on failure. */
function setFollowing(roomId: string, threadRootId: string, follow: boolean) {
  const level = follow ? ENotificationLevel.Following : ENotificationLevel.Muted;
  return changeThreadMembership(roomId, threadRootId, { notificationLevel: level }, () =>
    updateReplyNotification(roomId, threadRootId, level),
  );
}

/** Above a reply thread: back to where it was opened from, its room, files and thread actions. */
export function ThreadHeader({
  roomId,
  threadRootId,
  roomName,
  latestReplyId,
  onBack,
  onOpenFiles,
  onMarkRead,
}: ThreadHeaderProps) {
  const { t } = useTranslation('chats');
  const root = useMessageRecord(roomId, threadRootId);
  const membership = root?.replyMembership;
  const following = membership?.notificationLevel === ENotificationLevel.Following;
  const lastRead = membership?.lastReadMessageId;
  const unread = !!latestReplyId && (!lastRead || latestReplyId > lastRead);

  const toggleFollow = () => {
    setFollowing(roomId, threadRootId, !following).catch((error: unknown) => {
      showToast({
        type: 'error',
        title: t('thread.followFailed'),
        message: error instanceof Error && error.message ? error.message : undefined,
      });
    });
  };

  return (
    <header className={styles.header} data-testid="thread-header">
      <Button variant="ghost" size="sm" icon="back" onClick={onBack} data-testid="thread-back">
        {t('thread.back')}
      </Button>
      <h1 className={styles.title}>
        <Icon name="reply" />
        <span>{t('thread.title')}</span>
        {roomName && <span className={styles.subtitle}>{roomName}</span>}
      </h1>
      <Button variant="ghost" size="sm" icon="folder" onClick={onOpenFiles}>
        {t('thread.files')}
      </Button>
      <Menu
        align="end"
        trigger={<IconButton icon="more" label={t('thread.moreOptions')} />}
        testId="thread-menu"
      >
        <MenuItem icon="bell" onSelect={toggleFollow} testId="thread-follow">
          {following ? t('thread.unfollow') : t('thread.follow')}
        </MenuItem>
        {unread && latestReplyId && (
          <MenuItem icon="check" onSelect={() => onMarkRead(latestReplyId)}>
            {t('thread.markRead')}
          </MenuItem>
        )}
        <MenuItem icon="folder" onSelect={onOpenFiles}>
          {t('thread.manageFiles')}
        </MenuItem>
      </Menu>
    </header>
  );
}
