/** A person chosen in the "To:" field of the landing DM. */
export interface Recipient {
  id: string;
  name: string;
  email: string;
  role: string;
  picture: string | null;
  joinedAt: string | null;
  status: string;
  handle?: string | null;
}

/** A DM holds the signed-in user and at most nine others. */
export const MAX_RECIPIENTS = 9;
export const PENDING_ID_PREFIX = 'pending:';
export const PENDING_STATUS = 'pending';

// Something, "@", something, ".", something, and no spaces anywhere.
const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

export function isValidEmailAddress(text: string): boolean {
  return EMAIL.test(text);
}

/** Someone typed as an address that matches nobody in the workspace. */
export function pendingRecipient(email: string): Recipient {
  const address = email.trim();
  return {
    id: `${PENDING_ID_PREFIX}${address.toLowerCase()}`,
    name: address,
    email: address,
    role: PENDING_STATUS,
    picture: null,
    joinedAt: null,
    status: PENDING_STATUS,
  };
}

export function isPendingRecipient(recipient: Pick<Recipient, 'id'>): boolean {
  return recipient.id.startsWith(PENDING_ID_PREFIX);
}

export interface RecipientsState {
  selected: readonly Recipient[];
  /** Set just before moving from a DM to the landing DM, so the selection survives the move. */
  preserve: boolean;
  /** The message box text carried from one DM to the next while the selection changes. */
  pendingDraft: string;
}

export interface RecipientsStore {
  getState(): RecipientsState;
  subscribe(listener: () => void): () => void;
  /** Adds unless already chosen or nine are chosen; answers whether it was added. */
  add(recipient: Recipient): boolean;
  remove(id: string): void;
  setSelected(recipients: readonly Recipient[]): void;
  clear(): void;
  setPreserve(preserve: boolean): void;
  /** Answers the flag and clears it. */
  takePreserve(): boolean;
  setPendingDraft(text: string): void;
  /** Answers the draft and clears it. */
  takePendingDraft(): string;
}

const sameSelection = (a: readonly Recipient[], b: readonly Recipient[]) =>
  a.length === b.length && a.every((r, i) => r.id === b[i]!.id);

/** The recipients state of one signed-in client, in memory. */
export function createRecipientsStore(): RecipientsStore {
  let state: RecipientsState = { selected: [], preserve: false, pendingDraft: '' };
  const listeners = new Set<() => void>();
  const set = (next: Partial<RecipientsState>) => {
    state = { ...state, ...next };
    for (const listener of listeners) listener();
  };
  return {
    getState: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
    add(recipient) {
      if (state.selected.length >= MAX_RECIPIENTS) return false;
      if (state.selected.some((r) => r.id === recipient.id)) return false;
      set({ selected: [...state.selected, recipient] });
      return true;
    },
    remove(id) {
      if (state.selected.some((r) => r.id === id)) {
        set({ selected: state.selected.filter((r) => r.id !== id) });
      }
    },
    setSelected(recipients) {
      const next = recipients.slice(0, MAX_RECIPIENTS);
      if (!sameSelection(next, state.selected)) set({ selected: next });
    },
    clear() {
      if (state.selected.length > 0) set({ selected: [] });
    },
    setPreserve: (preserve) => set({ preserve }),
    takePreserve() {
      const was = state.preserve;
      if (was) set({ preserve: false });
      return was;
    },
    setPendingDraft: (pendingDraft) => set({ pendingDraft }),
    takePendingDraft() {
      const draft = state.pendingDraft;
      if (draft) set({ pendingDraft: '' });
      return draft;
    },
  };
}
