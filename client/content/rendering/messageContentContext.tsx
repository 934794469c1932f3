import { createContext, useContext, useMemo, type ReactNode } from 'react';
import { useInRouterContext, useNavigate } from 'react-router';
import type { FilesPanelTarget } from './links/handleMarkdownLink';

/**
 * What the view hosting message text offers it. A room view offers its Files and code-preview
 * panels and the room's name (tables offer saving inside a room); elsewhere they are absent and
 * the actions that need them are hidden.
 */
export interface MessageContentHost {
  /** Navigates inside the app. */
  navigate: (path: string) => void;
  /** Opens the current room's Files panel. */
  openFilesPanel?: (target: FilesPanelTarget) => void;
  /** Opens the room's code-preview panel (after the code has been put into its store). */
  openCodePreview?: () => void;
  /** The room the message is shown in, when it is shown in one. */
  room?: { name: string };
  /**
   * Saves a generated file (a table) into the room's file space and shows it. Absent until the
   * file space is available: the save entries of tables are then shown disabled.
   */
  saveGeneratedFile?: (file: { name: string; content: string; format: string }) => Promise<void>;
}

// A full load is the fallback for text drawn outside the router (never in the app's screens).
const fallbackHost: MessageContentHost = {
  navigate: (path) => window.location.assign(path),
};

const HostContext = createContext<MessageContentHost>(fallbackHost);

export function useMessageContentHost(): MessageContentHost {
  return useContext(HostContext);
}

function RouterNavigation({
  host,
  children,
}: {
  host: Omit<MessageContentHost, 'navigate'>;
  children: ReactNode;
}) {
  const navigate = useNavigate();
  const value = useMemo(() => ({ ...host, navigate: (path: string) => void navigate(path) }), [host, navigate]);
  return <HostContext.Provider value={value}>{children}</HostContext.Provider>;
}

/**
 * Provides the host's panels and room to message text below it; navigation goes through the
 * router when there is one.
 */
export function MessageContentProvider({
  value,
  children,
}: {
  value: Omit<MessageContentHost, 'navigate'> & { navigate?: MessageContentHost['navigate'] };
  children: ReactNode;
}) {
  const inRouter = useInRouterContext();
  if (value.navigate) {
    const full = value as MessageContentHost;
    return <HostContext.Provider value={full}>{children}</HostContext.Provider>;
  }
  if (inRouter) return <RouterNavigation host={value}>{children}</RouterNavigation>;
  return (
    <HostContext.Provider value={{ ...fallbackHost, ...value }}>{children}</HostContext.Provider>
  );
}
