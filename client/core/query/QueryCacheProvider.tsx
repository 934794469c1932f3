import { IsRestoringProvider, QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { useEffect, useState, type ReactNode } from 'react';
import { buildCacheBuster, startQueryCachePersistence } from './cachePersistence';
import { queryClient as windowQueryClient } from './queryCache';

export interface QueryCacheProviderProps {
  /** False until the identity provider has loaded: the buster needs the user's subject. */
  ready: boolean;
  /** The identity provider's subject of the signed-in user, if any. */
  subject: string | null | undefined;
  clientVersion: string | null | undefined;
  client?: QueryClient;
  children: ReactNode;
}

/**
 * The window's query cache with its persisted copy. Queries wait (as restoring) until the
 * persisted cache for this version and user is back; a new user or version restarts persistence.
 */
export function QueryCacheProvider({
  ready,
  subject,
  clientVersion,
  client = windowQueryClient,
  children,
}: QueryCacheProviderProps) {
  const buster = buildCacheBuster(clientVersion, subject);
  const [restoredBuster, setRestoredBuster] = useState<string | null>(null);

  useEffect(() => {
    if (!ready) return;
    let live = true;
    const persistence = startQueryCachePersistence({ client, buster });
    void persistence.restored.then(() => {
      if (live) setRestoredBuster(buster);
    });
    return () => {
      live = false;
      persistence.stop();
    };
  }, [ready, client, buster]);

  return (
    <QueryClientProvider client={client}>
      <IsRestoringProvider value={restoredBuster !== buster}>{children}</IsRestoringProvider>
    </QueryClientProvider>
  );
}
