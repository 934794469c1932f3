import { apiRequest, FetchError, versionedPath } from '../../core/api';
import { buildQuery, type QueryValue } from '../../core/navigation/routeBuilders';
import {
  normalizeRoom,
  type ChannelsLayout,
  type ChannelsLayoutSection,
  type DmPage,
  type Room,
  type ThreadPage,
} from '../roomRecords';
import { type ESectionSystemKey } from '../sections';

/** Filters of the thread list, sent as they stand. */
export enum EThreadFilter {
  All = 'all',
  Private = 'private',
  Shared = 'shared',
  External = 'external',
  Channels = 'channels',
  Starred = 'starred',
}

/** Filters of the DM list; "all" is sent by leaving the filter out. */
export enum EDMFilter {
  All = 'all',
  Starred = 'starred',
  Archived = 'archived',
  External = 'external',
}

/** What a room preference files it under; "none" takes it out of Starred and Archives. */
export type SectionPreference = ESectionSystemKey.Starred | ESectionSystemKey.Archives | 'none';

/** Fields of a section that the section update may change. */
export interface SectionChanges {
  sectionName?: string;
  displayOrder?: number;
  isCollapsed?: boolean;
  /** Room ids in their new order. */
  channelIds?: string[];
}

export const WORKSPACE_TYPE_TEAM = 'TEAM';
export const WORKSPACE_TYPE_PERSONAL = 'PERSONAL';

/** The lists ask the service not to answer from its own cache; a forced refresh says so louder. */
const NO_CACHE = { 'Cache-Control': 'no-cache' } as const;
const FORCED = { ...NO_CACHE, 'X-Force-Refresh': '1' } as const;

const segment = encodeURIComponent;

function withQuery(path: string, pairs: ReadonlyArray<readonly [string, QueryValue]>): string {
  const query = buildQuery(pairs);
  return query ? `${path}?${query}` : path;
}

type Loose<T> = { [K in keyof T]?: unknown };

function asList(value: unknown): Record<string, unknown>[] {
  return Array.isArray(value)
    ? value.filter(
        (item): item is Record<string, unknown> => item !== null && typeof item === 'object',
      )
    : [];
}

function asText(value: unknown): string {
  return value === undefined || value === null ? '' : String(value);
}

function roomsOf(value: unknown): Room[] {
  return asList(value).map((room) => normalizeRoom(room as Partial<Room>) as Room);
}

export function normalizeSection(raw: Loose<ChannelsLayoutSection>): ChannelsLayoutSection {
  const section: ChannelsLayoutSection = {
    id: asText(raw.id),
    name: asText(raw.name),
    displayOrder: typeof raw.displayOrder === 'number' ? raw.displayOrder : 0,
    isCollapsed: raw.isCollapsed === true,
    isSystem: raw.isSystem === true,
    channels: roomsOf(raw.channels),
  };
  if (typeof raw.systemKey === 'string') section.systemKey = raw.systemKey;
  return section;
}

/** The layout as the client keeps it: every field present, a missing workspace type a team one. */
export function normalizeChannelsLayout(raw: unknown): ChannelsLayout {
  const body = (raw && typeof raw === 'object' ? raw : {}) as Loose<ChannelsLayout>;
  const type = typeof body.workspaceType === 'string' ? body.workspaceType : '';
  const layout: ChannelsLayout = {
    workspaceType: type || WORKSPACE_TYPE_TEAM,
    sections: asList(body.sections).map((s) => normalizeSection(s)),
  };
  if (typeof body.success === 'boolean') layout.success = body.success;
  return layout;
}

function nextCursorOf(value: unknown): string | null {
  return typeof value === 'string' && value !== '' ? value : null;
}

/** A thread page; each room's own section defaults to the one it is filed under. */
export function normalizeThreadPage(raw: unknown): ThreadPage {
  const body = (raw && typeof raw === 'object' ? raw : {}) as Loose<ThreadPage>;
  return {
    success: body.success !== false,
    channels: roomsOf(body.channels).map((room) =>
      room.originalSystemKey == null && room.systemKey != null
        ? { ...room, originalSystemKey: room.systemKey }
        : room,
    ),
    nextCursor: nextCursorOf(body.nextCursor),
  };
}

export function normalizeDmPage(raw: unknown): DmPage {
  const body = (raw && typeof raw === 'object' ? raw : {}) as Loose<DmPage>;
  return {
    success: body.success !== false,
    dms: roomsOf(body.dms),
    nextCursor: nextCursorOf(body.nextCursor),
  };
}

/** The rooms of every loaded page, in page order. */
export function flattenThreads(
  pages: readonly (ThreadPage | null | undefined)[] | undefined,
): Room[] {
  return (pages ?? []).flatMap((page) => page?.channels ?? []);
}

export function flattenDMs(pages: readonly (DmPage | null | undefined)[] | undefined): Room[] {
  return (pages ?? []).flatMap((page) => page?.dms ?? []);
}

/** A refusal with `success: false` is an error, never a made change. */
async function layoutRequest<T>(path: string, init: Parameters<typeof apiRequest>[1]): Promise<T> {
  const body = await apiRequest<T>(path, init);
  const fields = body as Record<string, unknown> | null;
  if (fields && typeof fields === 'object' && fields.success === false) {
    const text = [fields.message, fields.error, fields.detail].find(
      (v): v is string => typeof v === 'string' && v !== '',
    );
    throw new FetchError(text ?? '', {
      isNetworkError: false,
      code: typeof fields.code === 'string' ? fields.code : undefined,
    });
  }
  return body;
}

export async function getChannelsLayout(
  workspaceId: string,
  signal?: AbortSignal,
): Promise<ChannelsLayout> {
  const body = await layoutRequest<unknown>(
    versionedPath(`/api/channels_layout/${segment(workspaceId)}?include_preview=true`),
    { headers: NO_CACHE, signal },
  );
  return normalizeChannelsLayout(body);
}

export async function updateSection(
  workspaceId: string,
  sectionId: string,
  changes: SectionChanges,
  signal?: AbortSignal,
): Promise<void> {
  await layoutRequest(
    versionedPath(`/api/channels_layout/${segment(workspaceId)}/${segment(sectionId)}`),
    { method: 'PUT', body: { ...changes }, signal },
  );
}

export async function setPreference(
  workspaceId: string,
  roomId: string,
  section: SectionPreference,
): Promise<void> {
  await layoutRequest(
    versionedPath(`/api/channels_layout/preferences/${segment(workspaceId)}/${segment(roomId)}`),
    { method: 'PUT', body: { section } },
  );
}

export interface ListRequest<F> {
  filter?: F;
  cursor?: string | null;
  limit?: number;
  forceRefresh?: boolean;
  signal?: AbortSignal;
}

export async function getThreads({
  filter,
  cursor,
  limit,
  forceRefresh,
  signal,
}: ListRequest<EThreadFilter> = {}): Promise<ThreadPage> {
  const path = withQuery(versionedPath('/api/channels/threads'), [
    ['filter', filter],
    ['cursor', cursor ?? undefined],
    ['limit', limit === undefined ? undefined : String(limit)],
  ]);
  const body = await layoutRequest<unknown>(path, {
    headers: forceRefresh ? FORCED : NO_CACHE,
    signal,
  });
  return normalizeThreadPage(body);
}

export async function getDMs({
  filter,
  cursor,
  limit,
  forceRefresh,
  signal,
}: ListRequest<EDMFilter> = {}): Promise<DmPage> {
  const path = withQuery(versionedPath('/api/channels/dms'), [
    ['include_preview', 'true'],
    ['filter', filter === EDMFilter.All ? undefined : filter],
    ['cursor', cursor ?? undefined],
    ['limit', limit === undefined ? undefined : String(limit)],
  ]);
  const body = await layoutRequest<unknown>(path, {
    headers: forceRefresh ? FORCED : NO_CACHE,
    signal,
  });
  return normalizeDmPage(body);
}
