import type { QueryClient } from '@tanstack/react-query';
import { FetchError } from '../../core/api';
import type { Translate } from '../translate';
import { RoomQueryKeys } from '../roomQueryKeys';
import type { ChannelsLayout, ChannelsLayoutSection } from '../roomRecords';
import {
  setPreference,
  updateSection,
  type SectionChanges,
  type SectionPreference,
} from './layoutApi';

export const WORKSPACE_ID_REQUIRED = 'workspaceId is required to set channel preferences';

export interface LayoutWriteEnvironment {
  client: QueryClient;
  activeWorkspaceId: string | null | undefined;
  showError: (title: string, description: string) => void;
  t: Translate;
}

/**
 * Stars, archives or restores a room. The lists that show Starred and Archives are refetched
 * afterwards; the change itself comes from the service.
 */
export async function setSectionPreference(
  env: LayoutWriteEnvironment,
  roomId: string,
  section: SectionPreference,
  workspaceId?: string | null,
): Promise<void> {
  const id = workspaceId || env.activeWorkspaceId;
  if (!id) throw new Error(WORKSPACE_ID_REQUIRED);
  await setPreference(id, roomId, section);
  const active = env.activeWorkspaceId;
  await Promise.all([
    env.client.invalidateQueries({ queryKey: RoomQueryKeys.channelsLayout(active) }),
    env.client.invalidateQueries({ queryKey: RoomQueryKeys.dmsAllFilters(active) }),
    env.client.invalidateQueries({ queryKey: RoomQueryKeys.threadsAllFilters(active) }),
  ]);
}

/** The section with the changes applied; rooms re-ordered from those it already holds. */
export function applySectionChanges(
  section: ChannelsLayoutSection,
  changes: SectionChanges,
): ChannelsLayoutSection {
  const next = { ...section };
  if (changes.sectionName !== undefined) next.name = changes.sectionName;
  if (changes.displayOrder !== undefined) next.displayOrder = changes.displayOrder;
  if (changes.isCollapsed !== undefined) next.isCollapsed = changes.isCollapsed;
  if (changes.channelIds !== undefined) {
    const byId = new Map(section.channels.map((room) => [room.id, room]));
    next.channels = changes.channelIds.flatMap((id) => {
      const room = byId.get(id);
      return room ? [room] : [];
    });
  }
  return next;
}

function isAbort(error: unknown): boolean {
  return (
    (error instanceof DOMException && error.name === 'AbortError') ||
    (error instanceof Error && error.name === 'AbortError') ||
    (error instanceof FetchError && error.code === 'ABORTED')
  );
}

/**
 * Changes a section at once in the cached layout and then on the service. A failure (other than
 * an abort) puts the saved layout back, tells the user and reads the layout again.
 */
export async function updateSectionOptimistic(
  env: LayoutWriteEnvironment,
  workspaceId: string,
  sectionId: string,
  changes: SectionChanges,
  signal?: AbortSignal,
): Promise<void> {
  const key = RoomQueryKeys.channelsLayout(workspaceId);
  await env.client.cancelQueries({ queryKey: key });
  const saved = env.client.getQueryData<ChannelsLayout>(key);
  if (saved) {
    env.client.setQueryData<ChannelsLayout>(key, {
      ...saved,
      sections: saved.sections.map((s) =>
        s.id === sectionId ? applySectionChanges(s, changes) : s,
      ),
    });
  }
  try {
    await updateSection(workspaceId, sectionId, changes, signal);
  } catch (error) {
    if (signal?.aborted || isAbort(error)) return;
    if (saved) env.client.setQueryData(key, saved);
    env.showError(
      env.t('rooms:sidebar.failedToUpdateSection', { defaultValue: 'Failed to update section' }),
      error instanceof Error ? error.message : String(error),
    );
    await env.client.invalidateQueries({ queryKey: key });
    return;
  }
  const onlyCollapse = Object.keys(changes).every((k) => k === 'isCollapsed');
  if (!onlyCollapse) await env.client.invalidateQueries({ queryKey: key });
}
