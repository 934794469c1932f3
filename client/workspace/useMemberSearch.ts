import { useInfiniteQuery, useQueryClient } from '@tanstack/react-query';
import { useEffect, useMemo, useState } from 'react';
import { writeProfilesToCache } from './profileCache';
import { UserQueryKeys } from './userQueryKeys';
import { searchActiveWorkspaceMembers } from './workspaceApi';

export const MEMBER_PAGE_SIZE = 50;
export const MEMBER_SEARCH_DEBOUNCE_MS = 300;

/** The text once it has stopped changing for `delayMs`. */
export function useDebouncedValue<T>(value: T, delayMs: number): T {
  const [settled, setSettled] = useState(value);
  useEffect(() => {
    const timer = setTimeout(() => setSettled(value), delayMs);
    return () => clearTimeout(timer);
  }, [value, delayMs]);
  return settled;
}

/**
 * Whether people found for `searched` may be offered for the text as it is now typed: the same
 * text, one it begins or one that begins it (typing on or deleting back, while the next answer is
 * on its way). Right after the text changes to something else the search still holds the old
 * answer, and Enter would choose someone the user is no longer typing.
 */
export function isSearchForText(searched: string, typed: string): boolean {
  const was = searched.trim().toLowerCase();
  const now = typed.trim().toLowerCase();
  return was !== '' && now !== '' && (now.startsWith(was) || was.startsWith(now));
}

/** Pages of the active workspace's members matching a text; each page refreshes the profiles. */
export function useMemberSearch({
  workspaceId,
  text,
  showScoped,
  enabled,
}: {
  workspaceId: string | null;
  text: string;
  showScoped: boolean;
  enabled: boolean;
}) {
  const client = useQueryClient();
  const q = useDebouncedValue(text.trim(), MEMBER_SEARCH_DEBOUNCE_MS);
  const query = useInfiniteQuery({
    queryKey: UserQueryKeys.searchWorkspace(workspaceId, q, MEMBER_PAGE_SIZE, showScoped),
    queryFn: ({ pageParam, signal }) =>
      searchActiveWorkspaceMembers(
        { q, limit: MEMBER_PAGE_SIZE, offset: pageParam, showScoped: showScoped || undefined },
        signal,
      ),
    initialPageParam: 0,
    getNextPageParam: (last) => (typeof last.nextOffset === 'number' ? last.nextOffset : undefined),
    enabled: enabled && workspaceId !== null,
    meta: { persist: false },
  });
  const members = useMemo(
    () => query.data?.pages.flatMap((page) => page.members) ?? [],
    [query.data],
  );
  useEffect(() => {
    if (members.length) writeProfilesToCache(client, members);
  }, [client, members]);
  // `members` always answer `q`, the text once typing paused, which may lag the text on screen.
  return { ...query, members, searchedText: q };
}
