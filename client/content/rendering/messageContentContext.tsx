import { createContext, useContext, useLayoutEffect, useMemo, useRef, type ReactNode } from 'react';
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

/**
 * The host as one object that changes only when what it offers changes (a panel appears or goes,
 * the room is renamed). Hosts pass a fresh object with fresh functions on every render; handing
 * that on would draw every block of every message again each time, which while an answer streams
 * is once a frame. The functions call the newest ones the host passed.
 */
function useStableHost(host: MessageContentHost): MessageContentHost {
  const latest = useRef(host);
  useLayoutEffect(() => {
    latest.current = host;
  });
  const hasFiles = host.openFilesPanel !== undefined;
  const hasPreview = host.openCodePreview !== undefined;
  const canSave = host.saveGeneratedFile !== undefined;
  const roomName = host.room?.name;
  return useMemo(
    () => ({
      navigate: (path: string) => latest.current.navigate(path),
      openFilesPanel: hasFiles
        ? (target: FilesPanelTarget) => latest.current.openFilesPanel?.(target)
        : undefined,
      openCodePreview: hasPreview ? () => latest.current.openCodePreview?.() : undefined,
      room: roomName === undefined ? undefined : { name: roomName },
      saveGeneratedFile: canSave
        ? (file: { name: string; content: string; format: string }) =>
            latest.current.saveGeneratedFile?.(file) ?? Promise.resolve()
        : undefined,
    }),
    [hasFiles, hasPreview, canSave, roomName],
  );
}

function StableHost({ host, children }: { host: MessageContentHost; children: ReactNode }) {
  return <HostContext.Provider value={useStableHost(host)}>{children}</HostContext.Provider>;
}

function RouterNavigation({
  host,
  children,
}: {
  host: Omit<MessageContentHost, 'navigate'>;
  children: ReactNode;
}) {
  const navigate = useNavigate();
  return (
    <StableHost host={{ ...host, navigate: (path) => void navigate(path) }}>{children}</StableHost>
  );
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
  if (value.navigate) return <StableHost host={value as MessageContentHost}>{children}</StableHost>;
  if (inRouter) return <RouterNavigation host={value}>{children}</RouterNavigation>;
  return <StableHost host={{ ...fallbackHost, ...value }}>{children}</StableHost>;
}
