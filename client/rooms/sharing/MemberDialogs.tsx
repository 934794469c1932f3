import { useState } from 'react';
import { useTranslation } from '../../core/i18n/useTranslation';
import { UserStore } from '../../core/stores';
import { AlertDialog, DialogError, showToast } from '../../core/ui';
import { getRoomTypeLabel } from '../roomTypes';
import type { Room, RoomMember } from '../roomRecords';
import { useRoomWrites } from '../useRoomWrites';

const messageOf = (error: unknown) => (error instanceof Error && error.message) || '';

/** Leaving a room (one's own row) or removing someone from it. */
export function LeaveOrRemoveDialog({
  room,
  member,
  isSelf,
  onDone,
  onClose,
}: {
  room: Room | undefined;
  member: Pick<RoomMember, 'id' | 'name'>;
  isSelf: boolean;
  /** After success: the person's pending role change is dropped. */
  onDone: (memberId: string) => void;
  onClose: () => void;
}) {
  const { t } = useTranslation('sharing');
  const writes = useRoomWrites();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  if (!room) return null;
  const roomType = getRoomTypeLabel(t, room);
  const confirm = async () => {
    setBusy(true);
    setError('');
    try {
      await writes.removeRoomMember({ roomId: room.id, userId: member.id, room });
      onDone(member.id);
      onClose();
      if (isSelf) showToast({ type: 'success', title: t('leave.left', { roomType }) });
    } catch (e) {
      setError(messageOf(e) || t('leave.failed'));
      setBusy(false);
    }
  };
  return (
    <AlertDialog
      title={isSelf ? t('leave.leaveTitle', { roomType }) : t('leave.removeTitle', { name: member.name })}
      message={
        isSelf
          ? t('leave.youAreAboutToLeaveVal', { name: room.name })
          : t('leave.youAreAboutToRemoveNameFromVal', { name: member.name, room: room.name })
      }
      testId="leave-remove-dialog"
      confirm={{
        label: isSelf ? t('leave.leave') : t('leave.remove'),
        tone: 'danger',
        disabled: busy,
        testId: 'leave-remove-confirm',
        onPress: () => void confirm(),
      }}
      onClose={onClose}
    >
      {error && <DialogError>{error}</DialogError>}
    </AlertDialog>
  );
}

/** Leaving a room oneself (the room menu's "Leave"); nothing without a signed-in user. */
export function LeaveRoomDialog({ room, onClose }: { room: Room; onClose: () => void }) {
  const me = UserStore.get();
  if (!me) return null;
  return (
    <LeaveOrRemoveDialog
      room={room}
      member={{ id: me.id, name: typeof me.name === 'string' ? me.name : '' }}
      isSelf
      onDone={() => undefined}
      onClose={onClose}
    />
  );
}

/** Withdrawing a pending invitation. */
export function CancelInvitationDialog({
  roomId,
  email,
  onClose,
}: {
  roomId: string;
  email: string;
  onClose: () => void;
}) {
  const { t } = useTranslation('sharing');
  const writes = useRoomWrites();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const confirm = async () => {
    setBusy(true);
    setError('');
    try {
      await writes.cancelChannelInvitation({ roomId, email });
      onClose();
    } catch (e) {
      // A refusal in the answer (success false) arrives with the service's text, or none.
      const text = messageOf(e);
      const refused = typeof e === 'object' && e !== null && 'isNetworkError' in e && !(e as { isNetworkError: boolean }).isNetworkError;
      setError(text || (refused ? t('cancelInvite.failed') : t('cancelInvite.failedRetry')));
      setBusy(false);
    }
  };
  return (
    <AlertDialog
      title={t('cancelInvite.title')}
      message={t('cancelInvite.text', { email })}
      cancelLabel={t('cancelInvite.keep')}
      testId="cancel-invitation-dialog"
      confirm={{
        label: t('cancelInvite.confirm'),
        tone: 'danger',
        disabled: busy,
        testId: 'cancel-invitation-confirm',
        onPress: () => void confirm(),
      }}
      onClose={onClose}
    >
      {error && <DialogError>{error}</DialogError>}
    </AlertDialog>
  );
}
