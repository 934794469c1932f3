import { useEffect, useMemo, useRef, useState } from 'react';
import { useLocation } from 'react-router';
import { useTranslation } from '../../core/i18n/useTranslation';
import { getRoomPath } from '../../core/navigation/routeBuilders';
import { ERoomTab } from '../../core/navigation/routes';
import { queryClient } from '../../core/query';
import { IconButton, Menu, MenuItem, MenuSeparator, type IconName } from '../../core/ui';
import { copyMessageText, writeClipboard } from '../../content/rendering';
import { HistoryPatches } from '../history/historyPatches';
import { joinedText } from '../messages/joinedText';
import { EMessageRole, type MessageRecord } from '../messages/messageRecord';
import { roomMessageStore } from '../messages/RoomMessageStore';
import { useConversationView } from '../records/conversationContext';
import {
  barActions,
  messageActions,
  showsAddReaction,
  type MessageAction,
  type MessageActionId,
} from './actionList';
import { setBookmarked, useRoomBookmarkIds } from './actionQueries';
import { DeleteDialog, EditDialog, PermissionDialog, ReactionsDialog } from './ActionDialogs';
import { hasEditTaker, requestEdit } from './editRequests';
import { addReaction, removeReaction, updateReplyNotification } from './messageActionsApi';
import { messageLink } from './messageLink';
import { ReactionChips, ReactionPicker } from './ReactionChips';
import { ReactionToggler } from './ReactionToggler';
import { messagePermissions } from './actionQueries';
import styles from './MessageActions.module.css';

/** How long a copy action shows its check mark. */
export const COPIED_MARK_MS = 2000;

const LABELS: Record<MessageActionId, string> = {
  viewReactions: 'actions.viewReactions',
  reply: 'actions.reply',
  follow: 'actions.follow',
  unfollow: 'actions.unfollow',
  regenerate: 'actions.regenerate',
  edit: 'actions.edit',
  bookmark: 'actions.bookmark',
  removeBookmark: 'actions.removeBookmark',
  copy: 'actions.copy',
  copyMarkdown: 'actions.copyMarkdown',
  copyLink: 'actions.copyLink',
  delete: 'actions.delete',
};
const COPY_ACTIONS = new Set<MessageActionId>(['copy', 'copyMarkdown', 'copyLink']);

type OpenDialog =
  | { kind: 'reactions' }
  | { kind: 'delete' }
  | { kind: 'edit' }
  | { kind: 'permission'; failed: boolean };

function tabOf(pathname: string): ERoomTab {
  const first = pathname.split('/')[1];
  return first === ERoomTab.DMs
    ? ERoomTab.DMs
    : first === ERoomTab.Live
      ? ERoomTab.Live
      : ERoomTab.Threads;
}

function useToggler(currentUserId: string | undefined) {
  return useMemo(
    () =>
      new ReactionToggler({
        currentUserId,
        read: (roomId, id) => roomMessageStore.get(roomId, id)?.reactions,
        write: (roomId, id, reactions) => roomMessageStore.update(roomId, id, { reactions }),
        addReaction,
        removeReaction,
        log: (text, error) => console.warn(text, error),
      }),
    [currentUserId],
  );
}

/** Whether a record is a stored message that actions apply to (not a local or streaming one). */
function actionable(record: MessageRecord): boolean {
  return record.isEphemeral !== true && !record.deliveryStatus && /^\d+$/.test(record.id);
}

/**
 * The actions of one shown message: its reaction chips under the body, and the bar (add reaction,
 * the main buttons, "More" with the whole list) over its corner while hovered or focused.
 */
export function MessageActionsSlot({ record }: { record: MessageRecord }) {
  const view = useConversationView();
  const toggler = useToggler(view.currentUserId);
  if (!actionable(record) || !view.roomId) return null;
  const toggle = (emoji: string) => void toggler.toggle(view.roomId, record.id, emoji);
  return (
    <>
      <ReactionChips record={record} currentUserId={view.currentUserId} onToggle={toggle} />
      <ActionBar record={record} onReact={toggle} />
    </>
  );
}

function ActionBar({ record, onReact }: { record: MessageRecord; onReact(emoji: string): void }) {
  const { t } = useTranslation('messages');
  const view = useConversationView();
  const { roomId, threadRootId, controller, currentUserId } = view;
  const { pathname } = useLocation();
  const bookmarks = useRoomBookmarkIds(roomId);
  const [dialog, setDialog] = useState<OpenDialog | null>(null);
  const [copied, setCopied] = useState<MessageActionId | null>(null);
  const [open, setOpen] = useState(false);
  const copiedTimer = useRef<ReturnType<typeof setTimeout>>(undefined);
  useEffect(() => () => clearTimeout(copiedTimer.current), []);

  const own =
    record.role === EMessageRole.User && !!currentUserId && record.userId === currentUserId;
  const actions = messageActions({
    record,
    repliesEnabled: view.repliesEnabled,
    threadRootId,
    canRegenerate: controller?.canRegenerate(record) ?? false,
    bookmarked: bookmarks.has(record.id),
  });
  const onBar = barActions(record, actions);

  const markCopied = (id: MessageActionId, ok: boolean) => {
    if (!ok) return;
    setCopied(id);
    clearTimeout(copiedTimer.current);
    copiedTimer.current = setTimeout(() => setCopied(null), COPIED_MARK_MS);
  };

  const startEdit = async () => {
    let permitted = own;
    if (!own) {
      try {
        permitted = (await messagePermissions(roomId, record.id, false)).canEdit;
      } catch {
        setDialog({ kind: 'permission', failed: true });
        return;
      }
    }
    if (!permitted) {
      setDialog({ kind: 'permission', failed: false });
    } else if (hasEditTaker(roomId, threadRootId)) {
      requestEdit(roomId, threadRootId, record);
    } else {
      setDialog({ kind: 'edit' });
    }
  };

  const follow = async (level: 'FOLLOWING' | 'MUTED') => {
    const before = record.replyMembership;
    roomMessageStore.update(roomId, record.id, {
      replyMembership: { ...before, notificationLevel: level },
    });
    try {
      await updateReplyNotification(roomId, record.id, level);
    } catch (error) {
      console.warn('Failed to update thread notifications:', error);
      roomMessageStore.update(roomId, record.id, { replyMembership: before });
    } finally {
      void queryClient.invalidateQueries({ queryKey: ['replies'] });
    }
  };

  const run = (id: MessageActionId) => {
    switch (id) {
      case 'viewReactions':
        return setDialog({ kind: 'reactions' });
      case 'reply':
        return view.openThread(record.threadRootId || record.id);
      case 'follow':
        return void follow('FOLLOWING');
      case 'unfollow':
        return void follow('MUTED');
      case 'regenerate': {
        const triggering =
          record.role === EMessageRole.Assistant ? record.triggeringMessageId : record.id;
        if (triggering) controller?.handleRegenerateMessage(triggering);
        return;
      }
      case 'edit':
        return void startEdit();
      case 'bookmark':
      case 'removeBookmark':
        return void setBookmarked(roomId, record.id, id === 'bookmark');
      case 'copy':
        return void copyMessageText(joinedText(record)).then((ok) => markCopied(id, ok));
      case 'copyMarkdown':
        return void writeClipboard({ plain: joinedText(record) }).then((ok) => markCopied(id, ok));
      case 'copyLink':
        return void writeClipboard({
          plain: messageLink({
            roomId,
            messageId: record.id,
            threadRootId,
            roomPath: getRoomPath(roomId, tabOf(pathname)),
          }),
        }).then((ok) => markCopied(id, ok));
      case 'delete':
        return setDialog({ kind: 'delete' });
    }
  };

  const iconOf = (a: MessageAction): IconName => (copied === a.id ? 'check' : a.icon);

  return (
    <div
      className={styles.bar}
      data-open={open || dialog !== null}
      role="toolbar"
      aria-label={t('actions.bar')}
      data-testid="message-actions"
    >
      {showsAddReaction(record) && (
        <ReactionPicker
          record={record}
          currentUserId={currentUserId}
          onChoose={onReact}
          onOpenChange={setOpen}
          trigger={
            <IconButton
              icon="smile"
              size="sm"
              label={t('actions.addReaction')}
              data-testid="add-reaction"
            />
          }
        />
      )}
      {onBar.map((a) => (
        <IconButton
          key={a.id}
          icon={iconOf(a)}
          size="sm"
          label={copied === a.id ? t('actions.copied') : t(LABELS[a.id])}
          data-testid={`action-${a.id}`}
          onClick={() => run(a.id)}
        />
      ))}
      <Menu
        open={open}
        onOpenChange={setOpen}
        align="end"
        testId="message-menu"
        trigger={
          <IconButton icon="more" size="sm" label={t('actions.more')} data-testid="message-more" />
        }
      >
        {actions.map((a, i) => {
          const separator = i > 0 && a.group !== actions[i - 1].group;
          return [
            separator ? <MenuSeparator key={`sep-${a.id}`} /> : null,
            <MenuItem
              key={a.id}
              icon={iconOf(a)}
              tone={a.danger ? 'danger' : 'default'}
              testId={`menu-${a.id}`}
              onSelect={() => run(a.id)}
            >
              {COPY_ACTIONS.has(a.id) && copied === a.id ? t('actions.copied') : t(LABELS[a.id])}
            </MenuItem>,
          ];
        })}
      </Menu>
      {dialog?.kind === 'reactions' && (
        <ReactionsDialog record={record} onClose={() => setDialog(null)} />
      )}
      {dialog?.kind === 'permission' && (
        <PermissionDialog failed={dialog.failed} onClose={() => setDialog(null)} />
      )}
      {dialog?.kind === 'edit' && (
        <EditDialog record={record} controller={controller} onClose={() => setDialog(null)} />
      )}
      {dialog?.kind === 'delete' && (
        <DeleteDialog
          record={record}
          own={own}
          roomId={roomId}
          repliesEnabled={view.repliesEnabled}
          patches={patches}
          onClose={() => setDialog(null)}
        />
      )}
    </div>
  );
}

const patches = new HistoryPatches(queryClient, roomMessageStore);
