import { useQuery } from '@tanstack/react-query';
import { useState, type FormEvent } from 'react';
import { useTranslation } from '../../core/i18n/useTranslation';
import {
  Button,
  Choice,
  ChoiceGroup,
  Dialog,
  DialogActions,
  DialogError,
  Field,
  Spinner,
  TextInput,
  showToast,
} from '../../core/ui';
import { useCurrentUserId } from '../../workspace/useCurrentUserId';
import { getModelDescription, MODEL_OPTIONS, modelOrDefault } from '../agentModels';
import { getRepliesEnabled } from '../repliesRule';
import { roomMemberQuery } from '../roomQueries';
import { NAME_INPUT_MAX_LENGTH, validateRoomName } from '../roomName';
import type { Room } from '../roomRecords';
import { isRoomAdminOrAbove, normalizeRoomRole, type ERoomRole } from '../roomRoles';
import type { RoomMetaUpdate } from '../roomsApi';
import { ERoomType, getRoomTypesMap, type RoomKindFlags } from '../roomTypes';
import type { Translate } from '../translate';
import { useRoomWrites } from '../useRoomWrites';
import styles from './RoomDialogs.module.css';

const messageOf = (error: unknown) => (error instanceof Error && error.message) || '';

/**
 * A dialog's one request at a time: busy while it runs; a failure stays in the dialog with the
 * service's text, or `fallback` when it gave none, and lets the user try again.
 */
function useDialogRequest(fallback: string) {
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState('');
  const run = async (request: () => Promise<void>) => {
    if (busy) return;
    setBusy(true);
    setFailure('');
    try {
      await request();
    } catch (error) {
      setFailure(messageOf(error) || fallback);
      setBusy(false);
    }
  };
  return { busy, failure, run };
}

/** The word for a room inside a sentence: "channel", "thread", "conversation", "live call". */
export function roomWord(t: Translate, room: RoomKindFlags): string {
  if (room.isDm) return t('rooms:conversation');
  if (room.isLive) return t('rooms:liveCall');
  if (room.isThread) return t('rooms:thread');
  return t('rooms:channel');
}

/** The notice after a delete, by kind. */
function deletedText(t: Translate, room: RoomKindFlags): string {
  if (room.isDm) return t('rooms:roomView.delete.conversation');
  if (room.isLive) return t('rooms:roomView.delete.live');
  if (room.isThread) return t('rooms:roomView.delete.thread');
  return t('rooms:roomView.delete.channel');
}

/**
 * The signed-in user's role in a room, looked up from their member record (Guest when they have
 * none). Rename and delete ask it themselves rather than trusting a role passed in from a list.
 */
export function useMyRoomRole(roomId: string): {
  role: ERoomRole | undefined;
  isLoading: boolean;
  isError: boolean;
} {
  const me = useCurrentUserId();
  const member = useQuery(roomMemberQuery(roomId, me));
  return {
    role: member.isSuccess ? normalizeRoomRole(member.data?.role) : undefined,
    isLoading: member.isLoading,
    isError: member.isError,
  };
}

/**
 * A value that follows its source until the user changes it; from then on the user's choice
 * stands, so a refresh of the room while the dialog is open never overwrites what was chosen.
 */
export function useFollowUntilTouched<T>(source: T): [T, (value: T) => void, boolean] {
  const [own, setOwn] = useState<{ value: T } | null>(null);
  return [own ? own.value : source, (value: T) => setOwn({ value }), own !== null];
}

/** A room's name field, checked on every change and on submit. */
function NameField({
  value,
  onChange,
  error,
  placeholder,
  label,
}: {
  value: string;
  onChange(value: string): void;
  error: string | null;
  placeholder: string;
  label: string;
}) {
  return (
    <Field label={label} error={error}>
      {(control) => (
        <TextInput
          {...control}
          data-testid="room-name-input"
          value={value}
          placeholder={placeholder}
          maxLength={NAME_INPUT_MAX_LENGTH}
          autoFocus
          onChange={(event) => onChange(event.target.value)}
        />
      )}
    </Field>
  );
}

export interface CreateRoomDialogProps {
  kind: ERoomType.Channel | ERoomType.Thread;
  onCreated(roomId: string): void;
  onClose(): void;
}

export function CreateRoomDialog({ kind, onCreated, onClose }: CreateRoomDialogProps) {
  const { t } = useTranslation('rooms');
  const writes = useRoomWrites();
  const info = getRoomTypesMap(t)[kind];
  const [name, setName] = useState('');
  const [touched, setTouched] = useState(false);
  const { busy, failure, run } = useDialogRequest(t('rooms:roomView.create.failed'));
  const problem = validateRoomName(t, name);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    setTouched(true);
    if (problem) return;
    await run(async () => {
      const roomId = await writes.createRoom({ kind, name: name.trim(), message: '' });
      onClose();
      onCreated(roomId);
    });
  };

  return (
    <Dialog
      title={
        kind === ERoomType.Channel
          ? t('rooms:roomView.create.titleChannel')
          : t('rooms:roomView.create.titleThread')
      }
      description={info.description}
      testId="create-room-dialog"
      onClose={onClose}
    >
      <form className={styles.form} onSubmit={(event) => void submit(event)} noValidate>
        <NameField
          label={t('rooms:roomView.create.nameLabel')}
          value={name}
          placeholder={info.placeholder}
          error={touched ? problem : null}
          onChange={(value) => {
            setName(value);
            setTouched(true);
          }}
        />
        {failure && <DialogError>{failure}</DialogError>}
        <DialogActions>
          <Button onClick={onClose}>{t('translation:actions.cancel')}</Button>
          <Button
            type="submit"
            variant="primary"
            disabled={busy || (touched && !!problem)}
            data-testid="create-room-submit"
          >
            {t('rooms:roomView.create.add')}
          </Button>
        </DialogActions>
      </form>
    </Dialog>
  );
}

function RoleCheck({ label }: { label: string }) {
  return (
    <p className={styles.checking} role="status">
      <Spinner size="small" />
      <span>{label}</span>
    </p>
  );
}

export interface RoomDialogProps {
  room: Room;
  onClose(): void;
}

export function RenameRoomDialog({ room, onClose }: RoomDialogProps) {
  const { t } = useTranslation('rooms');
  const writes = useRoomWrites();
  const role = useMyRoomRole(room.id);
  const word = roomWord(t, room);
  const placeholder =
    getRoomTypesMap(t)[room.isThread ? ERoomType.Thread : ERoomType.Channel].placeholder;
  const [name, setName] = useState(room.name);
  const { busy, failure, run } = useDialogRequest(t('rooms:roomView.rename.failed'));
  const problem = validateRoomName(t, name, room.name);
  const allowed = isRoomAdminOrAbove(role.role);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!allowed || problem) return;
    await run(async () => {
      await writes.updateRoomMeta({ roomId: room.id, update: { name: name.trim() } });
      onClose();
    });
  };

  let body;
  if (role.isLoading) {
    body = <RoleCheck label={t('rooms:roomView.rename.checking')} />;
  } else if (role.isError) {
    body = <DialogError>{t('rooms:roomView.rename.roleError')}</DialogError>;
  } else if (!allowed) {
    body = (
      <p className={styles.notice} data-testid="rename-no-permission">
        {t('rooms:roomView.rename.noPermission', { roomType: word })}
      </p>
    );
  } else {
    body = (
      <NameField
        label={t('rooms:roomView.create.nameLabel')}
        value={name}
        placeholder={placeholder}
        error={name === room.name ? null : problem}
        onChange={setName}
      />
    );
  }

  return (
    <Dialog
      title={t('rooms:roomView.rename.title', { roomType: word })}
      description={t('rooms:roomView.rename.pickNewName', { name: room.name })}
      testId="rename-room-dialog"
      onClose={onClose}
    >
      <form className={styles.form} onSubmit={(event) => void submit(event)} noValidate>
        {body}
        {failure && <DialogError>{failure}</DialogError>}
        <DialogActions>
          <Button onClick={onClose}>{t('translation:actions.cancel')}</Button>
          <Button
            type="submit"
            variant="primary"
            disabled={!allowed || !!problem || busy}
            data-testid="rename-room-submit"
          >
            {t('rooms:roomView.rename.submit')}
          </Button>
        </DialogActions>
      </form>
    </Dialog>
  );
}

export interface DeleteRoomDialogProps extends RoomDialogProps {
  /** After the room is gone: the caller leaves it when it is the open one. */
  onDeleted(room: Room): void;
}

export function DeleteRoomDialog({ room, onClose, onDeleted }: DeleteRoomDialogProps) {
  const { t } = useTranslation('rooms');
  const writes = useRoomWrites();
  const role = useMyRoomRole(room.id);
  const word = roomWord(t, room);
  const { busy, failure, run } = useDialogRequest(t('rooms:roomView.delete.failed'));
  const allowed = isRoomAdminOrAbove(role.role);

  const confirm = async () => {
    if (!allowed) return;
    await run(async () => {
      await writes.deleteRoom({ roomId: room.id });
      onClose();
      showToast({ type: 'success', title: deletedText(t, room) });
      onDeleted(room);
    });
  };

  return (
    <Dialog
      title={t('rooms:roomView.delete.title', { roomType: word })}
      description={t('rooms:roomView.delete.aboutToDelete', { name: room.name })}
      testId="delete-room-dialog"
      onClose={onClose}
    >
      {role.isLoading && <RoleCheck label={t('rooms:roomView.rename.checking')} />}
      {role.isError && <DialogError>{t('rooms:roomView.rename.roleError')}</DialogError>}
      {failure && <DialogError>{failure}</DialogError>}
      <DialogActions>
        <Button onClick={onClose}>{t('translation:actions.cancel')}</Button>
        <Button
          variant="danger"
          disabled={!allowed || busy}
          data-testid="delete-room-submit"
          onClick={() => void confirm()}
        >
          {busy ? <Spinner size="small" /> : null}
          {t('rooms:roomView.delete.submit')}
        </Button>
      </DialogActions>
    </Dialog>
  );
}

/** Only what differs from the room's own values; an empty object means nothing changed. */
export function settingsChanges(
  room: Room,
  chosen: { repliesEnabled: boolean; model: string },
): RoomMetaUpdate {
  const update: RoomMetaUpdate = {};
  if (chosen.repliesEnabled !== getRepliesEnabled(room)) {
    update.repliesEnabled = chosen.repliesEnabled;
  }
  if (chosen.model !== modelOrDefault(room.channelSettings?.agentSettings?.defaultAgent)) {
    update.model = chosen.model;
  }
  return update;
}

export function RoomSettingsDialog({ room, onClose }: RoomDialogProps) {
  const { t } = useTranslation('rooms');
  const writes = useRoomWrites();
  const [repliesEnabled, setRepliesEnabled] = useFollowUntilTouched(getRepliesEnabled(room));
  const [model, setModel] = useFollowUntilTouched(
    modelOrDefault(room.channelSettings?.agentSettings?.defaultAgent),
  );
  const { busy, failure, run } = useDialogRequest(t('rooms:roomView.settings.failed'));

  const save = async (event: FormEvent) => {
    event.preventDefault();
    const update = settingsChanges(room, { repliesEnabled, model });
    if (Object.keys(update).length === 0) {
      onClose();
      return;
    }
    await run(async () => {
      await writes.updateRoomMeta({ roomId: room.id, update });
      onClose();
    });
  };

  return (
    <Dialog
      title={t('rooms:roomView.settings.title')}
      testId="room-settings-dialog"
      onClose={onClose}
    >
      <form className={styles.form} onSubmit={(event) => void save(event)}>
        <ChoiceGroup legend={t('rooms:roomView.settings.threadedReplies')}>
          <Choice
            type="checkbox"
            role="switch"
            data-testid="settings-replies"
            checked={repliesEnabled}
            onChange={(event) => setRepliesEnabled(event.target.checked)}
            title={
              repliesEnabled
                ? t('rooms:roomView.settings.enabled')
                : t('rooms:roomView.settings.disabled')
            }
          />
        </ChoiceGroup>
        <ChoiceGroup legend={t('rooms:roomView.settings.defaultAgent')}>
          {MODEL_OPTIONS.map((option) => (
            <Choice
              key={option.value}
              type="radio"
              name="room-default-agent"
              data-testid={`settings-model-${option.value}`}
              value={option.value}
              checked={model === option.value}
              onChange={() => setModel(option.value)}
              title={option.label}
              description={getModelDescription(t, option.value)}
            />
          ))}
        </ChoiceGroup>
        {failure && <DialogError>{failure}</DialogError>}
        <DialogActions>
          <Button onClick={onClose}>{t('translation:actions.cancel')}</Button>
          <Button type="submit" variant="primary" disabled={busy} data-testid="settings-save">
            {t('rooms:roomView.settings.save')}
          </Button>
        </DialogActions>
      </form>
    </Dialog>
  );
}
