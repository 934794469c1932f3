import { createContext, useContext, useMemo, useState, type ReactNode } from 'react';

/** Which list the user came from, shared by the list screens and the room header's back button. */
export interface RoomFilterState {
  /** "threads", "dms" or a section key. */
  activeFolder: string | null;
  activeThreadFilter: string | null;
  activeDMFilter: string | null;
  setActiveFolder: (folder: string | null) => void;
  setActiveThreadFilter: (filter: string | null) => void;
  setActiveDMFilter: (filter: string | null) => void;
}

const noop = () => undefined;

const RoomFilterContext = createContext<RoomFilterState>({
  activeFolder: null,
  activeThreadFilter: null,
  activeDMFilter: null,
  setActiveFolder: noop,
  setActiveThreadFilter: noop,
  setActiveDMFilter: noop,
});

/** Held in memory for as long as the signed-in client lives; every value starts empty. */
export function RoomFilterProvider({ children }: { children: ReactNode }) {
  const [activeFolder, setActiveFolder] = useState<string | null>(null);
  const [activeThreadFilter, setActiveThreadFilter] = useState<string | null>(null);
  const [activeDMFilter, setActiveDMFilter] = useState<string | null>(null);
  const value = useMemo(
    () => ({
      activeFolder,
      activeThreadFilter,
      activeDMFilter,
      setActiveFolder,
      setActiveThreadFilter,
      setActiveDMFilter,
    }),
    [activeFolder, activeThreadFilter, activeDMFilter],
  );
  return <RoomFilterContext.Provider value={value}>{children}</RoomFilterContext.Provider>;
}

export function useRoomFilters(): RoomFilterState {
  return useContext(RoomFilterContext);
}
