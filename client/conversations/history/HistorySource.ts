import { QueryObserver, type QueryClient } from '@tanstack/react-query';
import { queryClient as windowQueryClient } from '../../core/query/queryCache';
import { globalScheduler } from '../realtime/gatewayEnvironment';
import type { MessageRecord } from '../messages/messageRecord';
import { roomMessageStore, type RoomMessageStore } from '../messages/RoomMessageStore';
import { planCatchUp } from './catchUp';
import { fetchWithRetries, type RetryScheduler } from './fetchWithRetries';
import {
  historyKey,
  rawPageKey,
  readHistory,
  readRawPage,
  removeHistory,
  updateHistory,
  writeHistory,
  writeRawPage,
  type HistoryScope,
} from './historyEntries';
import {
  flattenHistoryIds,
  hasRawPage,
  initialPageParam,
  type HistoryEntry,
  type HistoryPage,
  type HistoryPageParam,
} from './historyPages';
import {
  getMessages,
  getReplyMessages,
  type HistoryPageResponse,
  type HistoryRequest,
} from './messagesApi';
import { insertToSorted1dList, insertToSorted2dList } from './sortedIds';

const LOG_PREFIX = '[MessageHistory]';

export interface HistoryApi {
  getMessages(
    roomId: string,
    request: HistoryRequest & { repliesView: boolean },
    signal?: AbortSignal,
  ): Promise<HistoryPageResponse>;
  getReplyMessages(
    roomId: string,
    threadRootId: string,
    request: HistoryRequest,
    signal?: AbortSignal,
  ): Promise<HistoryPageResponse>;
}

export interface HistoryEnvironment {
  queryClient: QueryClient;
  store: RoomMessageStore;
  api: HistoryApi;
  scheduler: RetryScheduler;
  /** A thread page arrived whose root carries the user's read state in that thread. */
  onThreadPage?(roomId: string, root: MessageRecord, replies: MessageRecord[]): void;
  log: Pick<Console, 'warn' | 'error'>;
}

export function defaultHistoryEnvironment(): HistoryEnvironment {
  return {
    queryClient: windowQueryClient,
    store: roomMessageStore,
    api: { getMessages, getReplyMessages },
    scheduler: globalScheduler,
    log: console,
  };
}

export interface HistoryView {
  roomId: string | null;
  threadRootId?: string | null;
  targetMessageId?: string | null;
  /** The room's replies setting; undefined while the room is still loading. */
  repliesEnabled: boolean | undefined;
}

export interface HistorySnapshot {
  /** Every page's ids in order, each once. */
  messageIds: readonly string[];
  hasOlder: boolean;
  hasNewer: boolean;
  isFetchingOlder: boolean;
  isFetchingNewer: boolean;
  /** A reload of the first page or a catch-up is running. */
  isRefreshing: boolean;
  /** Nothing to show yet: the first page, or the room's replies setting, is still loading. */
  isLoading: boolean;
  /** Entries are stale as soon as they are fetched: true whenever there is one. */
  isStale: boolean;
  error: unknown;
}

/** What a catch-up brought: every record read, so callers can tell which sends arrived. */
export interface CatchUpResult {
  records: MessageRecord[];
}

function sortedUniqueIds(records: readonly MessageRecord[]): string[] {
  return [...new Set(records.map((record) => record.id))].sort();
}

/**
 * The history of one view (a room, or one thread of it) in the query cache: the first page
 * around the target or the latest, older and newer pages, the reload of the first page, and the
 * catch-up after a reconnect. Pages hold ids; records go to the room's message store, and each
 * fetched response is kept as a raw page so a history restored at start-up shows its records at
 * once. Results are merged into the entry as it is when they arrive, so ids inserted by live
 * events meanwhile stay.
 */
export class HistorySource {
  private readonly env: HistoryEnvironment;
  private readonly scope: HistoryScope | undefined;
  private readonly listeners = new Set<() => void>();
  private readonly restoredPages = new Set<string>();
  // One per run (start to stop): reads of a stopped run are cancelled and their results dropped.
  private run = new AbortController();
  private running = false;
  private checkedRestore = false;
  private unsubscribeObserver: (() => void) | undefined;
  // Bumped whenever this source replaces the entry: page reads begun before that are dropped.
  private generation = 0;

  private loading = false;
  private fetchingOlder = false;
  private fetchingNewer = false;
  private refreshing = 0;
  private error: unknown = null;

  private snapshot: HistorySnapshot | undefined;
  private snapshotEntry: HistoryEntry | undefined;
  private snapshotIds: readonly string[] = [];

  constructor(
    readonly view: HistoryView,
    environment: Partial<HistoryEnvironment> = {},
  ) {
    this.env = { ...defaultHistoryEnvironment(), ...environment };
    this.scope =
      view.roomId && view.repliesEnabled !== undefined
        ? {
            roomId: view.roomId,
            threadRootId: view.threadRootId,
            repliesEnabled: view.repliesEnabled,
          }
        : undefined;
  }

  get enabled(): boolean {
    return this.scope !== undefined;
  }

  get historyScope(): HistoryScope | undefined {
    return this.scope;
  }

  /**
   * Follows the entry while the view is open, loading the first page when there is none. The
   * first start drops a restored entry that cannot be shown as it is.
   */
  start(): void {
    const scope = this.scope;
    if (this.running || !scope) return;
    this.running = true;
    if (this.run.signal.aborted) this.run = new AbortController();
    if (!this.checkedRestore) {
      this.checkedRestore = true;
      this.dropUnusableEntry();
    }
    // The observer keeps the entry from being collected while the view is open; it never fetches.
    const observer = new QueryObserver(this.env.queryClient, {
      queryKey: historyKey(scope),
      enabled: false,
      meta: { staleOnHydrate: false },
    });
    this.unsubscribeObserver = observer.subscribe(() => this.onEntryChanged());
    this.onEntryChanged();
    if (!this.entry()) void this.loadInitial();
  }

  /** Stops following the entry and cancels reads in flight; `start` may follow again. */
  stop(): void {
    if (!this.running) return;
    this.running = false;
    this.run.abort();
    this.unsubscribeObserver?.();
    this.unsubscribeObserver = undefined;
    this.loading = this.fetchingOlder = this.fetchingNewer = false;
    this.refreshing = 0;
    this.snapshot = undefined;
  }

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getSnapshot = (): HistorySnapshot => {
    const entry = this.entry();
    if (this.snapshot && entry === this.snapshotEntry) return this.snapshot;
    return this.buildSnapshot(entry);
  };

  // ---- paging ----

  /** Fetches the page before the oldest loaded one, if there is one and none is on its way. */
  fetchOlder(): Promise<void> {
    return this.fetchEdge('older');
  }

  /** Fetches the page after the newest loaded one, if there is one and none is on its way. */
  fetchNewer(): Promise<void> {
    return this.fetchEdge('newer');
  }

  /**
   * Reloads the first page (around the target, else the latest) and makes it the entry's only
   * page. `quiet` keeps a failure out of the view's error state (the reload on focus).
   */
  async refetchInitial({ quiet = false }: { quiet?: boolean } = {}): Promise<void> {
    const scope = this.scope;
    if (!scope || !this.running) return;
    const signal = this.run.signal;
    this.refreshing++;
    this.changed();
    try {
      if (!(await this.loadFirstPage(scope, signal))) return;
      this.error = null;
    } catch (error) {
      if (signal.aborted) return;
      this.env.log.warn(LOG_PREFIX, 'Reload of the first page failed:', error);
      if (!quiet) this.error = error;
    } finally {
      if (!signal.aborted) {
        this.refreshing--;
        this.changed();
      }
    }
  }

  /**
   * Brings the entry up to the latest message after a time without events. Messages missed in
   * between are read page by page until they meet what is loaded; when too many were missed, the
   * latest page replaces the entry.
   */
  async fetchLatest(): Promise<CatchUpResult> {
    const scope = this.scope;
    if (!scope || !this.running) return { records: [] };
    const signal = this.run.signal;
    const generation = this.generation;
    this.refreshing++;
    this.changed();
    try {
      const plan = await planCatchUp(this.entry(), async (param) => {
        const response = await this.read(scope, param, signal);
        this.storeRecords(scope, response);
        return response;
      });
      if (signal.aborted || generation !== this.generation) return { records: [] };
      if (plan.kind === 'replace') {
        const { page, param } = this.absorb(scope, { direction: 'before' }, plan.latest);
        this.replaceEntry(scope, page, param);
        return { records: plan.latest.messages };
      }
      this.mergeCaughtUp(scope, plan.records);
      return { records: plan.records };
    } finally {
      if (!signal.aborted) {
        this.refreshing--;
        this.changed();
      }
    }
  }

  // ---- internals ----

  private entry(): HistoryEntry | undefined {
    return this.scope ? readHistory(this.env.queryClient, this.scope) : undefined;
  }

  private changed(): void {
    this.snapshot = undefined;
    for (const listener of [...this.listeners]) listener();
  }

  private buildSnapshot(entry: HistoryEntry | undefined): HistorySnapshot {
    if (entry !== this.snapshotEntry) {
      const ids = flattenHistoryIds(entry);
      // Keep the old array when the ids did not change, so lists that hold it need not redraw.
      const same =
        ids.length === this.snapshotIds.length && ids.every((id, i) => id === this.snapshotIds[i]);
      if (!same) this.snapshotIds = ids;
    }
    this.snapshotEntry = entry;
    const loadingNothingYet = !entry && (this.loading || (!this.error && this.enabled));
    this.snapshot = {
      messageIds: this.snapshotIds,
      hasOlder: Boolean(entry?.pages[0]?.nextBeforeMessageId),
      hasNewer: Boolean(entry?.pages.at(-1)?.nextAfterMessageId),
      isFetchingOlder: this.fetchingOlder,
      isFetchingNewer: this.fetchingNewer,
      isRefreshing: this.refreshing > 0,
      isLoading: !this.enabled || loadingNothingYet,
      isStale: entry !== undefined,
      error: this.error,
    };
    return this.snapshot;
  }

  private onEntryChanged(): void {
    this.restoreRecords();
    this.changed();
  }

  /**
   * A restored history whose raw pages did not all come back would show gaps; and a history
   * gathered around another target than this view's is not this view's history.
   */
  private dropUnusableEntry(): void {
    const scope = this.scope;
    const entry = this.entry();
    if (!scope || !entry) return;
    const missingRaw = entry.pageParams.some(
      (param) => hasRawPage(param) && readRawPage(this.env.queryClient, scope, param) === undefined,
    );
    const target = this.view.targetMessageId ?? undefined;
    const otherTarget = entry.pageParams.some(
      (param) => param.direction === 'around' && param.anchorMessageId !== target,
    );
    const missingTarget =
      target !== undefined &&
      !entry.pageParams.some((p) => p.direction === 'around' && p.anchorMessageId === target);
    if (missingRaw || otherTarget || missingTarget) removeHistory(this.env.queryClient, scope);
  }

  /** Puts the records of the entry's raw pages that the store lacks back into it. */
  private restoreRecords(): void {
    const scope = this.scope;
    const entry = this.entry();
    if (!scope || !entry) return;
    let ids: Set<string> | undefined;
    for (const param of entry.pageParams) {
      const key = rawPageKey(scope, param);
      if (!key) continue;
      const name = JSON.stringify(key);
      if (this.restoredPages.has(name)) continue;
      this.restoredPages.add(name);
      const raw = readRawPage(this.env.queryClient, scope, param);
      if (!raw) continue;
      ids ??= new Set(entry.pages.flatMap((page) => page.messageIds));
      const { store } = this.env;
      const root = raw.replyRootMessage;
      if (root && !store.has(scope.roomId, root.id)) store.set(scope.roomId, root);
      for (const record of raw.messages) {
        if (ids.has(record.id) && !store.has(scope.roomId, record.id)) {
          store.set(scope.roomId, record);
        }
      }
    }
  }

  /** Reads the first page (around the target, else the latest) as the entry's only page. */
  private async loadFirstPage(scope: HistoryScope, signal: AbortSignal): Promise<boolean> {
    const param = initialPageParam(this.view.targetMessageId);
    const response = await this.read(scope, param, signal);
    if (signal.aborted) return false;
    const { page, param: finalParam } = this.absorb(scope, param, response);
    this.replaceEntry(scope, page, finalParam);
    return true;
  }

  private async loadInitial(): Promise<void> {
    const scope = this.scope;
    if (!scope || this.loading) return;
    const signal = this.run.signal;
    this.loading = true;
    this.error = null;
    this.changed();
    try {
      await this.loadFirstPage(scope, signal);
    } catch (error) {
      if (signal.aborted) return;
      this.env.log.warn(LOG_PREFIX, 'Loading messages failed:', error);
      this.error = error;
    } finally {
      if (!signal.aborted) {
        this.loading = false;
        this.changed();
      }
    }
  }

  private async fetchEdge(side: 'older' | 'newer'): Promise<void> {
    const scope = this.scope;
    const older = side === 'older';
    const entry = this.entry();
    const anchor = older
      ? entry?.pages[0]?.nextBeforeMessageId
      : entry?.pages.at(-1)?.nextAfterMessageId;
    const busy = older ? this.fetchingOlder : this.fetchingNewer;
    if (!scope || !this.running || busy || !anchor) return;
    const setBusy = (value: boolean) => {
      if (older) this.fetchingOlder = value;
      else this.fetchingNewer = value;
      this.changed();
    };
    const signal = this.run.signal;
    const generation = this.generation;
    const param: HistoryPageParam = {
      direction: older ? 'before' : 'after',
      anchorMessageId: anchor,
    };
    setBusy(true);
    try {
      const response = await this.read(scope, param, signal);
      if (signal.aborted || generation !== this.generation) return;
      const { page, param: finalParam } = this.absorb(scope, param, response);
      updateHistory(this.env.queryClient, scope, (current) => {
        if (!current || current.pages.length === 0) return current;
        const pages = current.pages.slice();
        const pageParams = current.pageParams.slice();
        if (page.messageIds.length > 0) {
          if (older) {
            pages.unshift(page);
            pageParams.unshift(finalParam);
          } else {
            pages.push(page);
            pageParams.push(finalParam);
          }
        } else {
          // Nothing beyond after all: the edge page takes the answer's marker.
          const at = older ? 0 : pages.length - 1;
          pages[at] = older
            ? { ...pages[at], nextBeforeMessageId: page.nextBeforeMessageId }
            : { ...pages[at], nextAfterMessageId: page.nextAfterMessageId };
        }
        return { pages, pageParams };
      });
      this.error = null;
    } catch (error) {
      if (signal.aborted) return;
      this.env.log.warn(LOG_PREFIX, 'Loading a page failed:', error);
      this.error = error;
    } finally {
      if (!signal.aborted) setBusy(false);
    }
  }

  private read(
    scope: HistoryScope,
    param: HistoryPageParam,
    signal: AbortSignal,
  ): Promise<HistoryPageResponse> {
    const request: HistoryRequest = {
      direction: param.direction,
      anchorMessageId: param.anchorMessageId,
    };
    return fetchWithRetries(
      (signal) =>
        scope.threadRootId
          ? this.env.api.getReplyMessages(scope.roomId, scope.threadRootId, request, signal)
          : this.env.api.getMessages(
              scope.roomId,
              { ...request, repliesView: scope.repliesEnabled },
              signal,
            ),
      signal,
      this.env.scheduler,
    );
  }

  private storeRecords(scope: HistoryScope, response: HistoryPageResponse): void {
    const { store } = this.env;
    const root = response.replyRootMessage;
    if (root) {
      store.set(scope.roomId, root);
      if (root.replyMembership?.lastReadMessageId) {
        this.env.onThreadPage?.(scope.roomId, root, response.messages);
      }
    }
    for (const record of response.messages) store.set(scope.roomId, record);
  }

  /** Keeps the response as the page's raw page, its records in the store; gives the page. */
  private absorb(
    scope: HistoryScope,
    param: HistoryPageParam,
    response: HistoryPageResponse,
  ): { page: HistoryPage; param: HistoryPageParam } {
    const messageIds = sortedUniqueIds(response.messages);
    const finalParam =
      param.anchorMessageId === undefined && messageIds.length > 0
        ? { ...param, firstMessageId: messageIds[0] }
        : param;
    writeRawPage(this.env.queryClient, scope, finalParam, response);
    this.storeRecords(scope, response);
    return {
      page: {
        messageIds,
        nextBeforeMessageId: response.nextBeforeMessageId,
        nextAfterMessageId: response.nextAfterMessageId,
      },
      param: finalParam,
    };
  }

  /**
   * Makes `page` the entry's only page. When it reaches the latest message, ids newer than it
   * that live events inserted meanwhile (and whose records are here) are kept in it.
   */
  private replaceEntry(scope: HistoryScope, page: HistoryPage, param: HistoryPageParam): void {
    this.generation++;
    let messageIds = page.messageIds;
    const current = this.entry();
    const last = messageIds.at(-1);
    if (current && !page.nextAfterMessageId) {
      for (const candidate of current.pages) {
        for (const id of candidate.messageIds) {
          if ((last === undefined || id > last) && this.env.store.has(scope.roomId, id)) {
            messageIds = insertToSorted1dList(messageIds, id).list as string[];
          }
        }
      }
    }
    writeHistory(this.env.queryClient, scope, {
      pages: [messageIds === page.messageIds ? page : { ...page, messageIds }],
      pageParams: [param],
    });
  }

  /**
   * Merges caught-up records: those newer than everything loaded become one new page (with its
   * own raw page); any that fall between loaded ids are inserted where they belong.
   */
  private mergeCaughtUp(scope: HistoryScope, records: MessageRecord[]): void {
    const current = this.entry();
    if (!current || current.pages.length === 0) {
      const latest: HistoryPageResponse = { messages: records };
      const { page, param } = this.absorb(scope, { direction: 'before' }, latest);
      this.replaceEntry(scope, page, param);
      return;
    }
    const known = new Set(current.pages.flatMap((page) => page.messageIds));
    const unseen = records.filter((record) => !known.has(record.id));
    if (unseen.length === 0) return;
    const newestLoaded = current.pages.at(-1)?.messageIds.at(-1);
    const newer = unseen.filter((record) => newestLoaded === undefined || record.id > newestLoaded);
    const between = unseen.filter((record) => !newer.includes(record));
    updateHistory(this.env.queryClient, scope, (entry) => {
      let next = entry;
      for (const record of between) next = insertToSorted2dList(next, record.id).entry;
      if (newer.length > 0 && next) {
        const messageIds = sortedUniqueIds(newer);
        const param: HistoryPageParam = { direction: 'before', firstMessageId: messageIds[0] };
        writeRawPage(this.env.queryClient, scope, param, { messages: unseen });
        next = { pages: [...next.pages, { messageIds }], pageParams: [...next.pageParams, param] };
      }
      return next;
    });
  }
}
