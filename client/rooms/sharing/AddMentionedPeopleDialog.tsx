import { useState } from 'react';
import { useTranslation } from '../../core/i18n/useTranslation';
import { Button, Choice, ChoiceGroup, Dialog, DialogActions, showToast } from '../../core/ui';
import { useActiveWorkspace } from '../../workspace/ActiveWorkspaceContext';
import { isWorkspaceAdminOrAbove } from '../../workspace/workspaceRoles';
import { ERoomRole } from '../roomRoles';
import { useRoomWrites } from '../useRoomWrites';
import { PersonChip } from './PersonChip';
import { mentionedOutcome, mentionedPeopleBatch, type MentionedPerson } from './mentionedPeople';
import styles from './ShareDialog.module.css';

/**
 * Offered to a room's owners and admins after a message mentioned people who are not in it:
 * workspace members join at once, personal contacts are invited to the workspace and the room.
 * The composer opens it with the people it found.
 */
export function AddMentionedPeopleDialog({
  roomId,
  people: initial,
  onClose,
}: {
  roomId: string;
  people: readonly MentionedPerson[];
  onClose: () => void;
}) {
  const { t } = useTranslation('sharing');
  const { currentRole } = useActiveWorkspace();
  const writes = useRoomWrites();
  const [contacts, setContacts] = useState(() => initial.filter((p) => !p.isWorkspaceMember));
  // Guest each time the dialog opens: the safer choice for people from outside.
  const [inviteRole, setInviteRole] = useState<ERoomRole.Member | ERoomRole.Guest>(ERoomRole.Guest);
  const [busy, setBusy] = useState(false);
  const members = initial.filter((p) => p.isWorkspaceMember);
  const isAdmin = isWorkspaceAdminOrAbove(currentRole);

  const confirm = async () => {
    const batch = mentionedPeopleBatch([...members, ...contacts], isAdmin, inviteRole);
    if (batch.length === 0) {
      onClose();
      return;
    }
    setBusy(true);
    try {
      const outcome = mentionedOutcome(await writes.batchAddRoomMembers({ roomId, members: batch }), batch.length);
      switch (outcome.kind) {
        case 'addedAndInvited':
          showToast({ type: 'success', title: t('mentioned.addedAndInvited', outcome) });
          break;
        case 'invited':
          showToast({ type: 'success', title: t('mentioned.invited', outcome), message: t('mentioned.invitedHint') });
          break;
        case 'added':
          showToast({ type: 'success', title: t('mentioned.added', outcome) });
          break;
        case 'alreadyMembers':
          showToast({ type: 'warning', title: t('mentioned.alreadyMember', { count: outcome.count }) });
          break;
        case 'errors':
          showToast({
            type: 'error',
            title: t('mentioned.someFailed', { errorCount: outcome.errorCount }),
            message: outcome.detail || t('mentioned.tryAgain'),
          });
      }
    } catch {
      showToast({ type: 'error', title: t('mentioned.failed') });
    }
    onClose();
  };

  return (
    <Dialog title={t('mentioned.title')} description={t('mentioned.text')} testId="add-mentioned-dialog" onClose={onClose}>
      <div className={styles.content}>
        {members.length > 0 && (
          <section className={styles.section}>
            <h3 className={styles.heading}>{t('mentioned.addToThread')}</h3>
            <p className={styles.name}>
              {members[0]!.name}
              {members.length > 1 && ` ${t('mentioned.andOthers', { count: members.length - 1 })}`}
            </p>
          </section>
        )}
        {contacts.length > 0 && (
          <section className={styles.section}>
            <h3 className={styles.heading}>{t('mentioned.inviteAndAdd')}</h3>
            <div className={styles.chips}>
              {contacts.map((p) => (
                <PersonChip
                  key={p.id}
                  name={p.name || p.email || ''}
                  removeLabel={t('mentioned.removeChip', { name: p.name || p.email || '' })}
                  onRemove={() => setContacts((list) => list.filter((c) => c.id !== p.id))}
                />
              ))}
            </div>
          </section>
        )}
        {isAdmin && contacts.length > 0 && (
          <ChoiceGroup legend={t('mentioned.workspaceRole')}>
            <Choice
              type="radio"
              name="invite-role"
              checked={inviteRole === ERoomRole.Member}
              onChange={() => setInviteRole(ERoomRole.Member)}
              title={t('mentioned.member')}
              description={t('mentioned.memberHint')}
            />
            <Choice
              type="radio"
              name="invite-role"
              checked={inviteRole === ERoomRole.Guest}
              onChange={() => setInviteRole(ERoomRole.Guest)}
              title={t('mentioned.guest')}
              description={t('mentioned.guestHint')}
            />
          </ChoiceGroup>
        )}
      </div>
      <DialogActions>
        <Button onClick={onClose}>{t('translation:actions.cancel')}</Button>
        <Button variant="primary" disabled={busy} onClick={() => void confirm()}>
          {t('mentioned.confirm')}
        </Button>
      </DialogActions>
    </Dialog>
  );
}
