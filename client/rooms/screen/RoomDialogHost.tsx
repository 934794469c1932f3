import { useQuery } from '@tanstack/react-query';
import { createContext, useContext, useMemo, useState, type ReactNode } from 'react';
import { useNavigate } from 'react-router';
import { getRoomPath } from '../../core/navigation/routeBuilders';
import { ERoomTab } from '../../core/navigation/routes';
import { roomMetaQuery } from '../roomQueries';
import type { Room } from '../roomRecords';
import { getOpenRoomIdFromPath, getRoomListRoute } from '../roomRoutes';
import type { ERoomType } from '../roomTypes';
import {
  CreateRoomDialog,
  DeleteRoomDialog,
  RenameRoomDialog,
  RoomSettingsDialog,
} from './RoomDialogs';

/** The room dialogs a room area can show, one at a time. */
export enum EModals {
  None = 'none',
  CreateRoom = 'create_room',
  DeleteRoom = 'delete_room',
  RenameRoom = 'rename_room',
  RoomSettings = 'room_settings',
}

export type RoomDialogRequest =
  | { modal: EModals.None }
  | {
      modal: EModals.CreateRoom;
      kind: ERoomType.Channel | ERoomType.Thread;
      /** After the default step (opening the new room on the threads tab). */
      onSuccess?(roomId: string): void;
    }
  | {
      modal: EModals.DeleteRoom | EModals.RenameRoom | EModals.RoomSettings;
      room: Room;
      onSuccess?(): void;
    };

export interface RoomDialogs {
  open(request: RoomDialogRequest): void;
  close(): void;
}

const RoomDialogsContext = createContext<RoomDialogs | null>(null);

/** The dialog host of the room area around the caller. */
export function useRoomDialogs(): RoomDialogs {
  const dialogs = useContext(RoomDialogsContext);
  if (!dialogs) throw new Error('useRoomDialogs needs a RoomDialogHost around it');
  return dialogs;
}

/** Where to go once a room is deleted: its list when it is the open room, else nowhere. */
export function pathAfterRoomDeleted(room: Room, openPath: string): string | null {
  return getOpenRoomIdFromPath(openPath) === room.id ? getRoomListRoute(room) : null;
}

/** The room as the cache holds it now, so an open dialog sees a refresh of it. */
function useLiveRoom(room: Room): Room {
  const meta = useQuery({ ...roomMetaQuery(room.id), enabled: false });
  return meta.data ?? room;
}

function RoomDialog({
  request,
  onClose,
}: {
  request: Extract<RoomDialogRequest, { room: Room }>;
  onClose(): void;
}) {
  const navigate = useNavigate();
  const room = useLiveRoom(request.room);
  switch (request.modal) {
    case EModals.RenameRoom:
      return <RenameRoomDialog room={room} onClose={onClose} />;
    case EModals.RoomSettings:
      return <RoomSettingsDialog room={room} onClose={onClose} />;
    case EModals.DeleteRoom:
      return (
        <DeleteRoomDialog
          room={room}
          onClose={onClose}
          onDeleted={(deleted) => {
            const to = pathAfterRoomDeleted(deleted, globalThis.location?.pathname ?? '');
            if (to) void navigate(to, { replace: true });
            request.onSuccess?.();
          }}
        />
      );
  }
}

/** Holds one room dialog at a time for everything below it, with its room and success step. */
export function RoomDialogHost({ children }: { children: ReactNode }) {
  const navigate = useNavigate();
  const [request, setRequest] = useState<RoomDialogRequest>({ modal: EModals.None });
  const dialogs = useMemo<RoomDialogs>(
    () => ({
      open: setRequest,
      close: () => setRequest({ modal: EModals.None }),
    }),
    [],
  );
  let dialog: ReactNode = null;
  if (request.modal === EModals.CreateRoom) {
    dialog = (
      <CreateRoomDialog
        kind={request.kind}
        onClose={dialogs.close}
        onCreated={(roomId) => {
          void navigate(getRoomPath(roomId, ERoomTab.Threads));
          request.onSuccess?.(roomId);
        }}
      />
    );
  } else if (request.modal !== EModals.None) {
    dialog = <RoomDialog key={request.room.id} request={request} onClose={dialogs.close} />;
  }
  return (
    <RoomDialogsContext.Provider value={dialogs}>
      {children}
      {dialog}
    </RoomDialogsContext.Provider>
  );
}
