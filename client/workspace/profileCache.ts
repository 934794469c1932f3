import { notifyManager, useQueries, useQuery, type QueryClient } from '@tanstack/react-query';
import { UserQueryKeys } from './userQueryKeys';
import { userInfoLoader } from './userLoaders';
import type { UserProfile } from './workspaceRecords';

type ProfileSource = Pick<UserProfile, 'id' | 'name' | 'email' | 'picture' | 'locationStr'>;

/**
 * Writes the people of a freshly fetched list into the shared profile entries, so every screen
 * that shows one of them gets the new name and picture. Other fields already cached are kept.
 */
export function writeProfilesToCache(client: QueryClient, people: readonly ProfileSource[]) {
  // One notification for the whole list, not one redraw per person.
  notifyManager.batch(() => {
    for (const person of people) {
      if (!person.id) continue;
      client.setQueryData<UserProfile | null>(UserQueryKeys.userInfo(person.id), (previous) => ({
        ...(previous ?? {}),
        id: person.id,
        name: person.name,
        email: person.email,
        picture: person.picture,
        locationStr: person.locationStr,
      }));
    }
  });
}

const profileQuery = (id: string) => ({
  queryKey: UserQueryKeys.userInfo(id),
  queryFn: () => userInfoLoader.load(id),
  enabled: id !== '',
});

/** One person's profile from the shared cache, fetched through the batching loader. */
export function useUserInfo(id: string | null | undefined) {
  return useQuery(profileQuery(id ?? ''));
}

/** Several profiles; lookups of one render go out as one request. */
export function useUsersInfo(ids: readonly string[]) {
  return useQueries({ queries: ids.map(profileQuery) });
}
