import { useQuery } from '@tanstack/react-query';
import { useMemo, useState } from 'react';
import { Virtuoso } from 'react-virtuoso';
import { useTranslation } from '../../core/i18n/useTranslation';
import { copyText } from '../../core/host/clipboard';
import {
  AlertDialog,
  Avatar,
  Badge,
  Button,
  Dialog,
  DialogActions,
  IconButton,
  Menu,
  MenuItem,
  MenuSeparator,
  Select,
  showToast,
} from '../../core/ui';
import { useActiveWorkspace } from '../../workspace/ActiveWorkspaceContext';
import { useCurrentUserId } from '../../workspace/useCurrentUserId';
import { isSearchForText, useMemberSearch } from '../../workspace/useMemberSearch';
import { isValidEmailAddress } from '../dms/recipients';
import { canLeaveQuery, roomMembersQuery, roomMetaQuery } from '../roomQueries';
import { ERoomRole, isRoomOwner } from '../roomRoles';
import { getRoomDisplayName, type RoomMember } from '../roomRecords';
import { getRoomTypeLabel } from '../roomTypes';
import { useRoomWrites } from '../useRoomWrites';
import { CancelInvitationDialog, LeaveOrRemoveDialog } from './MemberDialogs';
import { PeopleField, type PeopleSuggestion } from './PeopleField';
import { getRoomLink } from './roomLink';
import {
  addNewPerson,
  addWorkspaceMember,
  changeRole,
  dropPendingMember,
  dropRoleChange,
  effectiveRole,
  hasChanges,
  isTaken,
  NO_CHANGES,
  resolveTypedAddress,
  saveShareChanges,
  setPendingMemberRole,
  type SaveNotice,
  type ShareChanges,
} from './shareChanges';
import { canAddPeople, rowMenuItems } from './sharePermissions';
import styles from './ShareDialog.module.css';

/** Above this many rows the list draws only what is in view. */
const VIRTUALISE_ABOVE = 200;
/** Rows that fill the list's box before it has measured itself. */
const FIRST_VIRTUAL_ROWS = 8;

type MemberAction = { kind: 'leave' | 'remove'; member: RoomMember } | { kind: 'cancel'; email: string };

// One collator for every comparison: localeCompare with options builds one per call, which made
// sorting a 1,000-member room take over 100 ms.
const nameCollator = new Intl.Collator(undefined, { sensitivity: 'base' });
const byName = (a: RoomMember, b: RoomMember) =>
  nameCollator.compare(a.name || a.email, b.name || b.email);

/** Who has access to a room, and adding, re-roling and removing people. */
export function ShareDialog({ roomId, onClose }: { roomId: string; onClose: () => void }) {
  const { t } = useTranslation('sharing');
  const me = useCurrentUserId();
  const { activeWorkspaceId, activeWorkspace, currentRole } = useActiveWorkspace();
  const writes = useRoomWrites();
  const meta = useQuery(roomMetaQuery(roomId));
  const membersQuery = useQuery(roomMembersQuery(roomId));
  const room = meta.data;
  const members = useMemo(() => [...(membersQuery.data ?? [])].sort(byName), [membersQuery.data]);
  const mine = members.find((m) => m.id === me);
  const viewerRole = mine?.role ?? room?.ownershipLevel;
  const canLeaveAnswer = useQuery({
    ...canLeaveQuery(roomId),
    enabled: !!roomId && isRoomOwner(viewerRole),
  }).data;

  const [changes, setChanges] = useState<ShareChanges>(NO_CHANGES);
  const [text, setText] = useState('');
  const [focused, setFocused] = useState(false);
  const [saving, setSaving] = useState(false);
  const [confirmDiscard, setConfirmDiscard] = useState(false);
  const [action, setAction] = useState<MemberAction | null>(null);

  const mayAdd = canAddPeople(viewerRole, currentRole);
  const search = useMemberSearch({
    workspaceId: activeWorkspaceId,
    text,
    showScoped: false,
    enabled: mayAdd && focused && text.trim() !== '',
  });
  const typed = text.trim();
  const offered = isSearchForText(search.searchedText, typed) ? search.members : [];
  const suggestions: PeopleSuggestion[] = offered
    .filter((m) => !isTaken(m, changes, members))
    .map((m) => ({
      key: m.id,
      title: m.name || m.email,
      subtitle: m.email,
      onChoose: () => {
        setChanges((c) => addWorkspaceMember(c, m));
        setText('');
      },
    }));
  const typedIsNew =
    isValidEmailAddress(typed) &&
    !search.members.some((m) => m.email.toLowerCase() === typed.toLowerCase()) &&
    resolveTypedAddress(typed, [], changes, members).kind === 'new';
  if (typedIsNew) {
    suggestions.unshift({
      key: `invite:${typed}`,
      title: t('share.inviteEmail', { email: typed }),
      subtitle: t('share.inviteCaption', {
        workspaceName: activeWorkspace?.name || t('share.workspace'),
      }),
      onChoose: () => {
        setChanges((c) => addNewPerson(c, typed));
        setText('');
      },
    });
  }
  const addTyped = (): boolean => {
    const outcome = resolveTypedAddress(typed, search.members, changes, members);
    if (outcome.kind === 'ignore') return false;
    if (outcome.kind === 'member') setChanges((c) => addWorkspaceMember(c, outcome.member));
    if (outcome.kind === 'new') setChanges((c) => addNewPerson(c, outcome.email));
    setText('');
    return true;
  };

  const roomName = room ? getRoomDisplayName(room) : t('share.thisRoom');
  const roomTypeLabel = room ? getRoomTypeLabel(t, room) : '';
  const isPrivateThread = room?.isThread === true && !room.isDm;
  const pending = hasChanges(changes);

  const showNotice = (notice: SaveNotice) => {
    if (notice.kind === 'roleChangesFailed') {
      showToast({ type: 'error', title: t('share.saveFailed'), message: t('share.tryAgain') });
    } else if (notice.kind === 'addFailed') {
      showToast({ type: 'error', title: t('share.addFailed', { count: notice.count }), message: notice.detail });
    } else {
      showToast({ type: 'success', title: t('share.saved', { count: notice.count }) });
    }
  };
  const save = async () => {
    setSaving(true);
    const outcome = await saveShareChanges(changes, {
      updateMemberRole: (userId, role) => writes.updateMemberRole({ roomId, userId, role }),
      batchAddRoomMembers: (list) => writes.batchAddRoomMembers({ roomId, members: list }),
    });
    setChanges(outcome.remaining);
    outcome.notices.forEach(showNotice);
    setSaving(false);
  };
  const close = () => (pending ? setConfirmDiscard(true) : onClose());
  const copyLink = async () => {
    if (await copyText(getRoomLink({ ...room, id: roomId }))) {
      showToast({ type: 'success', title: t('share.linkCopied') });
    }
  };

  const roleWord = (role: ERoomRole) => t(`share.roles.${role}`);
  const row = (member: RoomMember) => {
    const self = member.id === me;
    const role = effectiveRole(member, changes);
    const changed = changes.roleChanges.some((c) => c.memberId === member.id);
    const items = rowMenuItems({
      viewerId: me,
      viewerRole,
      member,
      canLeaveAnswer: self ? canLeaveAnswer : undefined,
    });
    const word = member.isInvitePending ? t('share.pending') : roleWord(role);
    return (
      <div
        key={member.id}
        className={`${styles.row} ${changed ? styles.changed : ''} ${self ? styles.self : ''}`}
        data-testid="share-member-row"
        data-member-id={member.id}
      >
        <Avatar name={member.name} email={member.email} picture={member.picture} size="sm" />
        <div className={styles.person}>
          <span className={styles.name}>
            {member.name || member.email}
            {member.isInvitePending && <Badge tone="warning">{t('share.invitePending')}</Badge>}
          </span>
          <span className={styles.email}>{member.email}</span>
        </div>
        {items.length === 0 ? (
          <span className={styles.roleWord}>{word}</span>
        ) : (
          <Menu
            trigger={
              <Button variant="ghost" size="sm" icon="chevron-down" aria-label={t('share.actionsFor', { name: member.name || member.email })}>
                {word}
              </Button>
            }
          >
            {items.map((item) => {
              switch (item.kind) {
                case 'role':
                  return (
                    <MenuItem
                      key={item.role}
                      current={role === item.role}
                      icon={role === item.role ? 'check' : undefined}
                      onSelect={() => setChanges((c) => changeRole(c, member, item.role))}
                    >
                      {roleWord(item.role)}
                    </MenuItem>
                  );
                case 'cancelInvite':
                  return (
                    <MenuItem key="cancel" tone="danger" onSelect={() => setAction({ kind: 'cancel', email: member.email })}>
                      {t('share.cancelInvite')}
                    </MenuItem>
                  );
                case 'leave':
                  return [
                    items.length > 1 ? <MenuSeparator key="sep" /> : null,
                    <MenuItem key="leave" tone="danger" onSelect={() => setAction({ kind: 'leave', member })}>
                      {t('share.leaveRoom', { roomTypeLabel })}
                    </MenuItem>,
                  ];
                case 'remove':
                  return [
                    <MenuSeparator key="sep" />,
                    <MenuItem key="remove" tone="danger" onSelect={() => setAction({ kind: 'remove', member })}>
                      {t('share.removeAccess')}
                    </MenuItem>,
                  ];
              }
            })}
          </Menu>
        )}
      </div>
    );
  };

  return (
    <>
      <Dialog
        title={t('share.shareRoomname', { name: roomName })}
        description={isPrivateThread ? t('share.privateThreadNote') : undefined}
        testId="share-dialog"
        wide
        onClose={close}
      >
        <div className={styles.content}>
          {mayAdd && (
            <PeopleField
              value={text}
              onChange={setText}
              onEnter={() => void addTyped()}
              onSpace={addTyped}
              onFocusChange={setFocused}
              suggestions={suggestions}
              label={t('share.addPeople')}
              placeholder={t('share.addPeople')}
              testId="share-add-field"
            />
          )}
          {changes.members.length > 0 && (
            <section className={styles.section} aria-label={t('share.adding', { count: changes.members.length })}>
              <h3 className={styles.heading}>{t('share.adding', { count: changes.members.length })}</h3>
              {changes.members.map((p) => (
                <div key={p.id} className={styles.row} data-testid="share-pending-row">
                  <Avatar name={p.name} email={p.email} size="sm" />
                  <div className={styles.person}>
                    <span className={styles.name}>{p.name}</span>
                    {p.email !== p.name && <span className={styles.email}>{p.email}</span>}
                    {p.isNewToWorkspace && <span className={styles.email}>{t('share.willReceiveInvite')}</span>}
                  </div>
                  <Select
                    className={styles.roleSelect}
                    aria-label={t('share.roleFor', { name: p.name })}
                    value={p.role}
                    onChange={(e) =>
                      setChanges((c) => setPendingMemberRole(c, p.id, e.target.value as ERoomRole.Member | ERoomRole.Guest))
                    }
                  >
                    <option value={ERoomRole.Member}>{roleWord(ERoomRole.Member)}</option>
                    <option value={ERoomRole.Guest}>{roleWord(ERoomRole.Guest)}</option>
                  </Select>
                  <IconButton
                    icon="close"
                    size="sm"
                    label={t('share.dropPending', { name: p.name })}
                    tooltip={false}
                    onClick={() => setChanges((c) => dropPendingMember(c, p.id))}
                  />
                </div>
              ))}
            </section>
          )}
          <section className={styles.section} aria-label={t('share.peopleWithAccess')}>
            <h3 className={styles.heading}>{t('share.peopleWithAccess')}</h3>
            {members.length > VIRTUALISE_ABOVE ? (
              // The list sets its own height to fill its parent, so the parent holds the height.
              // The first rows are drawn with the dialog rather than after the list has measured
              // its box, a frame or two later.
              <div className={styles.virtualList}>
                <Virtuoso
                  data={members}
                  initialItemCount={Math.min(members.length, FIRST_VIRTUAL_ROWS)}
                  itemContent={(_, member) => row(member)}
                />
              </div>
            ) : (
              <div className={styles.list}>{members.map(row)}</div>
            )}
          </section>
          <section className={styles.section} aria-label={t('share.generalAccess')}>
            <h3 className={styles.heading}>{t('share.generalAccess')}</h3>
            <div className={styles.row}>
              <div className={styles.person}>
                <span className={styles.name}>{t('share.restricted')}</span>
                <span className={styles.email}>{t('share.restrictedHint')}</span>
              </div>
            </div>
          </section>
        </div>
        <DialogActions>
          <Button icon="external-link" onClick={() => void copyLink()}>
            {t('share.copyLink')}
          </Button>
          <span className={styles.spacer} />
          {pending ? (
            <>
              <span className={styles.pendingNote}>{t('share.pendingChanges')}</span>
              <Button variant="primary" disabled={saving} data-testid="share-save" onClick={() => void save()}>
                {t('share.save')}
              </Button>
            </>
          ) : (
            <Button variant="primary" data-testid="share-done" onClick={onClose}>
              {t('share.done')}
            </Button>
          )}
        </DialogActions>
      </Dialog>
      {confirmDiscard && (
        <AlertDialog
          title={t('share.discardTitle')}
          message={t('share.discardText')}
          cancelLabel={t('share.keepEditing')}
          confirm={{
            label: t('share.discard'),
            tone: 'danger',
            onPress: () => {
              setChanges(NO_CHANGES);
              setConfirmDiscard(false);
              onClose();
            },
          }}
          onClose={() => setConfirmDiscard(false)}
        />
      )}
      {action?.kind === 'cancel' && (
        <CancelInvitationDialog roomId={roomId} email={action.email} onClose={() => setAction(null)} />
      )}
      {(action?.kind === 'leave' || action?.kind === 'remove') && (
        <LeaveOrRemoveDialog
          room={room}
          member={action.member}
          isSelf={action.kind === 'leave'}
          onDone={(id) => setChanges((c) => dropRoleChange(c, id))}
          onClose={() => setAction(null)}
        />
      )}
    </>
  );
}
