import { useEffect, useState } from 'react';
import { useTranslation } from '../../core/i18n/useTranslation';
import {
  AlertDialog,
  Avatar,
  Button,
  Dialog,
  DialogActions,
  DialogError,
  Tabs,
} from '../../core/ui';
import { errorText } from '../../workspace/errorText';
import { useUsersInfo } from '../../workspace/profileCache';
import type { UserProfile } from '../../workspace/workspaceRecords';
import type { RoomChatController } from '../chat/RoomChatController';
import type { HistoryPatches } from '../history/historyPatches';
import { joinedText } from '../messages/joinedText';
import { applyLocalMessageDeletion } from '../messages/messageDeletion';
import { EMessageType, type MessageRecord } from '../messages/messageRecord';
import { roomMessageStore } from '../messages/RoomMessageStore';
import { messagePermissions } from './actionQueries';
import { deleteMessage } from './messageActionsApi';
import { everyoneWhoReacted, reactionPeople, sortedReactions } from './reactions';
import styles from './MessageActions.module.css';

/** "Edit message" refused: no permission, or the check failed. */
export function PermissionDialog({ failed, onClose }: { failed: boolean; onClose(): void }) {
  const { t } = useTranslation('messages');
  return (
    <AlertDialog
      title={t('actions.editTitle')}
      testId="edit-permission-dialog"
      message={
        failed ? (
          <>
            <p>{t('actions.permissionFailed')}</p>
            <p className={styles.muted}>{t('actions.permissionFailedDetail')}</p>
          </>
        ) : (
          t('actions.noPermissionToEdit')
        )
      }
      onClose={onClose}
    />
  );
}

/** Editing in a dialog, for views whose message box does not take edits. */
export function EditDialog({
  record,
  controller,
  onClose,
}: {
  record: MessageRecord;
  controller: RoomChatController | null;
  onClose(): void;
}) {
  const { t } = useTranslation('messages');
  const [text, setText] = useState(() => joinedText(record));
  const kept = record.content
    .filter((part) => part.type !== EMessageType.Text && part.attachmentId)
    .map((part) => ({ path: `/${part.attachmentId}`, fileName: part.fileName ?? '' }));
  const canSave = !!controller && (text.trim() !== '' || kept.length > 0);
  const save = () => {
    if (!controller || !canSave) return;
    // The controller shows the edit at once and puts it back with a notice if it fails.
    void controller.handleEditMessage(record.id, { text: text.trim(), kept, added: [] });
    onClose();
  };
  return (
    <Dialog title={t('actions.editTitle')} testId="edit-dialog" onClose={onClose}>
      <textarea
        className={styles.editField}
        value={text}
        aria-label={t('actions.editTitle')}
        data-testid="edit-field"
        autoFocus
        onChange={(e) => setText(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === 'Enter' && !e.shiftKey && !e.nativeEvent.isComposing) {
            e.preventDefault();
            save();
          }
        }}
      />
      <DialogActions>
        <Button onClick={onClose}>{t('actions.cancel')}</Button>
        <Button variant="primary" disabled={!canSave} onClick={save} data-testid="edit-save">
          {t('actions.save')}
        </Button>
      </DialogActions>
    </Dialog>
  );
}

type Permission = 'loading' | 'failed' | 'allowed' | 'refused';

export function DeleteDialog({
  record,
  own,
  roomId,
  repliesEnabled,
  patches,
  onClose,
}: {
  record: MessageRecord;
  own: boolean;
  roomId: string;
  repliesEnabled: boolean;
  patches: HistoryPatches;
  onClose(): void;
}) {
  const { t } = useTranslation('messages');
  const [permission, setPermission] = useState<Permission>(own ? 'allowed' : 'loading');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  useEffect(() => {
    if (own) return;
    let live = true;
    messagePermissions(roomId, record.id, false).then(
      (p) => live && setPermission(p.canDelete ? 'allowed' : 'refused'),
      () => live && setPermission('failed'),
    );
    return () => {
      live = false;
    };
  }, [own, roomId, record.id]);

  const description = {
    loading: t('actions.checkingPermissions'),
    failed: (
      <>
        <p>{t('actions.permissionFailed')}</p>
        <p className={styles.muted}>{t('actions.permissionFailedDetail')}</p>
      </>
    ),
    allowed: t('actions.confirmDelete'),
    refused: t('actions.noPermissionToDelete'),
  }[permission];

  const remove = async () => {
    setBusy(true);
    setError(null);
    try {
      await deleteMessage(roomId, record.id);
      applyLocalMessageDeletion(roomId, record.id, repliesEnabled, roomMessageStore, patches);
      onClose();
    } catch (e) {
      setError(errorText(e, t('actions.deleteFailed')));
      setBusy(false);
    }
  };

  return (
    <AlertDialog
      title={t('actions.deleteTitle')}
      message={description}
      testId="delete-dialog"
      onClose={onClose}
      cancelLabel={t('actions.cancel')}
      confirm={{
        label: t('actions.deleteConfirm'),
        tone: 'danger',
        disabled: permission !== 'allowed' || busy,
        testId: 'delete-confirm',
        onPress: () => void remove(),
      }}
    >
      {error && <DialogError>{error}</DialogError>}
    </AlertDialog>
  );
}

function Person({ profile }: { profile: UserProfile }) {
  const name = profile.name || profile.email || profile.id;
  return (
    <li className={styles.person} data-testid="reaction-person">
      <Avatar
        name={name}
        email={profile.email ?? undefined}
        picture={profile.picture ?? undefined}
        size="sm"
      />
      <span className={styles.personText}>
        <span>{name}</span>
        {profile.email && <span className={styles.muted}>{profile.email}</span>}
      </span>
    </li>
  );
}

/** Who reacted: an "all" tab with everyone once, and one tab per emoji. */
export function ReactionsDialog({ record, onClose }: { record: MessageRecord; onClose(): void }) {
  const { t } = useTranslation('messages');
  const [tab, setTab] = useState('all');
  const entries = sortedReactions(record.reactions);
  const everyone = everyoneWhoReacted(record.reactions);
  const entry = tab === 'all' ? undefined : record.reactions?.[tab];
  const shown = tab === 'all' ? everyone : (entry?.users ?? []);
  // The service may count more reactors than it names.
  const total = tab === 'all' ? everyone.length : Math.max(entry?.count ?? 0, shown.length);
  const profiles = useUsersInfo(shown);
  const people = reactionPeople(
    total,
    profiles.map((p) => ({ known: !!p.data, loading: p.isPending })),
  );
  const items = [
    { value: 'all', label: `${t('actions.all')} ${everyone.length}` },
    ...entries.map(([emoji, entry]) => ({
      value: emoji,
      label: `${emoji} ${entry.users?.length ?? entry.count ?? 0}`,
    })),
  ];
  return (
    <Dialog title={t('actions.reactionsTitle')} testId="reactions-dialog" onClose={onClose}>
      <Tabs value={tab} onChange={setTab} items={items} label={t('actions.reactionsTitle')}>
        <p className={styles.muted}>{t('actions.people', { count: total })}</p>
        <ul className={styles.people}>
          {profiles.map((p, i) => (p.data ? <Person key={shown[i]} profile={p.data} /> : null))}
        </ul>
        {people.unresolved > 0 && (
          <p className={styles.muted} data-testid="reactions-unresolved">
            {t('actions.moreUnresolved', { unresolvedCount: people.unresolved })}
          </p>
        )}
      </Tabs>
    </Dialog>
  );
}
