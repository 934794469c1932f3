import type { OpenOrCreateDMOptions, OpenOrCreateDMResult } from './openOrCreateDM';
import { isPendingRecipient, type Recipient, type RecipientsStore } from './recipients';

export interface RecipientSelectionEnvironment {
  store: RecipientsStore;
  openOrCreateDM: (
    userIds: readonly string[],
    options: OpenOrCreateDMOptions,
  ) => Promise<OpenOrCreateDMResult>;
  getLandingDM: () => Promise<string>;
  goToDM: (roomId: string) => void;
  /** The room on screen and whether it is the landing DM. */
  currentRoom: () => { id: string; isLandingDM: boolean };
  /** The message box's text, carried to the next DM. */
  draftText: () => string;
  log?: (message: string, error: unknown) => void;
}

export const SELECTING_QUERY = 'selecting=true';

/**
 * The "To:" field's moves: each change of the chosen people opens their DM (or the landing DM);
 * a newer change aborts the older one, so a slow answer never takes the user back. While a
 * pending address is chosen nothing opens: the first message makes the DM.
 */
export function createRecipientSelection(env: RecipientSelectionEnvironment) {
  let attempt: AbortController | undefined;

  const carryDraft = () => env.store.setPendingDraft(env.draftText());

  const follow = () => {
    attempt?.abort();
    const selected = env.store.getState().selected;
    if (selected.length === 0 || selected.some(isPendingRecipient)) return;
    const controller = new AbortController();
    attempt = controller;
    const room = env.currentRoom();
    env
      .openOrCreateDM(
        selected.map((r) => r.id),
        {
          navigation: 'replace',
          currentRoomId: room.id,
          isCurrentRoomLandingDM: room.isLandingDM,
          signal: controller.signal,
          extraQuery: SELECTING_QUERY,
          beforeLeaveToDM: carryDraft,
          beforeLeaveToLandingDM: () => {
            carryDraft();
            env.store.setPreserve(true);
          },
        },
      )
      .catch((error: unknown) => {
        if (!controller.signal.aborted) env.log?.('Failed to check for existing DM:', error);
      });
  };

  return {
    add(recipient: Recipient): boolean {
      const added = env.store.add(recipient);
      if (added) follow();
      return added;
    },
    remove(id: string): void {
      env.store.remove(id);
      if (env.store.getState().selected.length > 0) {
        follow();
        return;
      }
      attempt?.abort();
      const room = env.currentRoom();
      env
        .getLandingDM()
        .then((landing) => {
          if (landing === room.id || env.store.getState().selected.length > 0) return;
          carryDraft();
          env.goToDM(landing);
        })
        .catch((error: unknown) => env.log?.('Failed to navigate after removing user:', error));
    },
    dispose(): void {
      attempt?.abort();
    },
  };
}

export type RecipientSelection = ReturnType<typeof createRecipientSelection>;
