import { useQueryClient } from '@tanstack/react-query';
import { useCallback, useEffect, useRef } from 'react';
import { useTranslation } from '../../core/i18n/useTranslation';
import { useActiveWorkspace } from '../../workspace/ActiveWorkspaceContext';
import { exitMarkers } from '../exitMarkers';
import { RoomQueryKeys } from '../roomQueryKeys';
import { NEW_DM_NAME, type Room } from '../roomRecords';
import { deleteLandingDMAndForget } from './landingDm';
import { createLandingDmCleanup, type LandingDmCleanup } from './landingDmCleanup';
import { useRecipients, useRecipientsStore } from './RecipientsProvider';

export interface DMComposerProps {
  dmUserIds?: string[];
  sendBlocked?: boolean;
  placeholder?: string;
  initialText?: string;
  onTextChange: (text: string) => void;
  onSent: () => void;
}

/**
 * What a room screen adds for DMs: the recipient selector while the DM is the landing DM (or the
 * route asks for it), the message box's recipients and placeholder, the text carried between
 * DMs, and the clean-up of an abandoned landing DM.
 */
export function useDMSetup(
  roomId: string,
  room: Room | undefined,
  selecting: boolean,
): {
  showSelector: boolean;
  isLandingDM: boolean;
  draftText: () => string;
  composer: DMComposerProps;
} {
  const { t } = useTranslation('sharing');
  const client = useQueryClient();
  const { activeWorkspaceId } = useActiveWorkspace();
  const store = useRecipientsStore();
  const { selected, pendingDraft } = useRecipients();
  const isDm = room?.isDm === true;
  const isLandingDM = isDm && room?.name === NEW_DM_NAME;
  const text = useRef('');

  const cleanupRef = useRef<LandingDmCleanup | null>(null);
  useEffect(() => {
    const cleanup = createLandingDmCleanup({
      deleteLandingDM: () => deleteLandingDMAndForget({ client, workspaceId: activeWorkspaceId }),
      exitMarkers,
      isBusy: () => text.current.trim() !== '' || store.getState().selected.length > 0,
      cachedLandingDmId: () =>
        client.getQueryData<string>(RoomQueryKeys.landingDM(activeWorkspaceId)),
      log: (message, error) => console.error(message, error),
    });
    cleanupRef.current = cleanup;
    return () => {
      cleanup.dispose();
      cleanupRef.current = null;
    };
  }, [client, activeWorkspaceId, store]);
  const roomName = room && isDm ? room.name : null;
  useEffect(() => {
    cleanupRef.current?.roomShown(roomName === null ? null : { id: roomId, name: roomName });
  }, [roomId, roomName, activeWorkspaceId]);
  useEffect(() => {
    if (isLandingDM) cleanupRef.current?.noteInput();
  }, [isLandingDM, selected]);

  // The message box of the room just opened started with the carried text (it mounts per room
  // and reports what it shows through onTextChange); from here on the text is its own.
  useEffect(() => {
    store.takePendingDraft();
  }, [roomId, store]);

  const onTextChange = useCallback((next: string) => {
    text.current = next;
    cleanupRef.current?.noteInput();
  }, []);
  const onSent = useCallback(() => {
    text.current = '';
    if (roomName !== null) cleanupRef.current?.messageSent({ name: roomName });
  }, [roomName]);
  const draftText = useCallback(() => text.current, []);

  const composer: DMComposerProps = {
    initialText: pendingDraft || undefined,
    onTextChange,
    onSent,
    ...(isLandingDM
      ? {
          dmUserIds: selected.map((r) => r.id),
          sendBlocked: selected.length === 0,
          placeholder: selected.length === 0 ? t('dm.selectPeople') : t('dm.sendMessage'),
        }
      : {}),
  };

  return {
    showSelector: isLandingDM || (isDm && selecting),
    isLandingDM,
    draftText,
    composer,
  };
}
