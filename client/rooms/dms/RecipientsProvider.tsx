import { createContext, useContext, useState, useSyncExternalStore, type ReactNode } from 'react';
import { createRecipientsStore, type RecipientsState, type RecipientsStore } from './recipients';

// One selection per window; the provider scopes it to the signed-in area, so signing out and in
// again starts empty.
const windowStore = createRecipientsStore();
const RecipientsContext = createContext<RecipientsStore>(windowStore);

export function RecipientsProvider({ children }: { children: ReactNode }) {
  const [store] = useState(createRecipientsStore);
  return <RecipientsContext.Provider value={store}>{children}</RecipientsContext.Provider>;
}

export function useRecipientsStore(): RecipientsStore {
  return useContext(RecipientsContext);
}

export function useRecipients(): RecipientsState {
  const store = useRecipientsStore();
  return useSyncExternalStore(store.subscribe, store.getState);
}
