import { memo, useCallback, useEffect, useMemo, useRef, useState, type CSSProperties } from 'react';
import { Virtuoso, type Components, type VirtuosoHandle } from 'react-virtuoso';
import { useTranslation } from '../../core/i18n/useTranslation';
import { useScreenSize } from '../../core/navigation/screenSize';
import { IconButton } from '../../core/ui';
import { useCurrentUserId } from '../../workspace/useCurrentUserId';
import { isAgentUserId } from '../messages/agentIdentity';
import { EMessageRole, type MessageRecord } from '../messages/messageRecord';
import { useShownRecord } from '../messages/useMessageRecord';
import { ConversationViewContext, type ConversationViewInfo } from '../records/conversationContext';
import { MessageRecordView, type RecordDisplay } from '../records/MessageRecordView';
import { decorateItems, hasSeveralAuthors, type ItemDecoration } from './listDecorations';
import {
  DateSeparator,
  LoadingMessages,
  MessagesError,
  PageSpinner,
  TypingIndicator,
  UnreadDivider,
} from './listParts';
import { FloatingRootBar, ThreadRootHeader } from './ThreadRoot';
import {
  autoScrollThreshold,
  COVER_HOLD_MS,
  COVER_MAX_MS,
  FIRST_ROWS_MARK,
  LIST_OVERSCAN_PX,
  PAGE_SETTLE_MS,
  SCROLL_TO_TOP_JUMP_MS,
  STICK_TO_END_MS,
  mediaMaxWidth,
  nextFirstItemIndex,
  scrollButtonVisible,
} from './listScrolling';
import type { Conversation } from './useConversation';
import styles from './ConversationList.module.css';

/** Virtuoso counts item positions from here so that older pages can be put in front. */
const FIRST_INDEX = 1_000_000_000;

interface ListContext {
  roomId: string;
  threadRootId?: string;
  hasOlder: boolean;
  hasNewer: boolean;
  setHeader(element: HTMLDivElement | null): void;
}

const Header: Components<MessageRecord, ListContext>['Header'] = ({ context }) => (
  <div ref={context?.setHeader} className={styles.listHeader}>
    {context?.threadRootId && (
      <ThreadRootHeader roomId={context.roomId} threadRootId={context.threadRootId} />
    )}
    {context?.hasOlder && <PageSpinner testId="older-spinner" />}
  </div>
);

const Footer: Components<MessageRecord, ListContext>['Footer'] = ({ context }) => (
  <div className={styles.listFooter}>
    {context?.hasNewer && <PageSpinner testId="newer-spinner" />}
  </div>
);

const LIST_COMPONENTS: Components<MessageRecord, ListContext> = { Header, Footer };

interface RowProps extends ItemDecoration {
  item: MessageRecord;
  isTarget: boolean;
  indentAgent: boolean;
  rootId?: string;
  afterOwnRoot?: boolean;
}

const MessageRow = memo(function MessageRow({
  item,
  dateSeparator,
  unreadDivider,
  grouped,
  inlineAnswer,
  isTarget,
  indentAgent,
  rootId,
  afterOwnRoot,
  roomId,
}: RowProps & { roomId: string }) {
  const live = useShownRecord(roomId, item);
  // The greeting is drawn from the list alone; it is never in the store.
  const record = live ?? item;
  const display: RecordDisplay = { grouped, inlineAnswer, rootId, afterOwnRoot, indentAgent };
  return (
    <div className={styles.row} data-item-id={item.id}>
      {dateSeparator && <DateSeparator timestamp={item.timestamp} />}
      {unreadDivider && <UnreadDivider />}
      <div className={isTarget ? styles.target : undefined} data-target={isTarget || undefined}>
        <MessageRecordView record={record} display={display} />
      </div>
    </div>
  );
});

export interface ConversationListProps {
  conversation: Conversation;
  /** Opens the replies view of a thread (from a reply summary or a broadcast reply). */
  onOpenThread(threadRootId: string): void;
  /** Shown when the history cannot be read and nothing is loaded. */
  greeting?: string;
}

function isAgentLook(item: MessageRecord): boolean {
  return (
    item.role === EMessageRole.Assistant ||
    (item.role === EMessageRole.System && isAgentUserId(item.userId))
  );
}

/**
 * A conversation's messages, newest at the bottom: a virtualised list that opens at the end (or
 * at a target message), keeps its place when older pages come in above, follows new messages
 * while the reader is at the end, and loads pages at either edge. A large spinner stands in
 * while the first page loads, an error with a retry when it cannot be read.
 */
export function ConversationList(props: ConversationListProps) {
  const { target, snapshot, source, items } = props.conversation;
  const currentUserId = useCurrentUserId();
  const retry = useCallback(() => void source?.refetchInitial(), [source]);
  if (snapshot.isLoading || !currentUserId) return <LoadingMessages />;
  if (snapshot.error && items.length === 0) return <MessagesError onRetry={retry} />;
  // A new room, thread or target starts a list of its own: its place, cover and buttons anew.
  const viewKey = `${target.roomId}\u0000${target.threadRootId ?? ''}\u0000${target.targetMessageId ?? ''}`;
  return <LoadedList key={viewKey} {...props} currentUserId={currentUserId} onRetry={retry} />;
}

function LoadedList({
  conversation,
  onOpenThread,
  currentUserId,
  onRetry,
}: ConversationListProps & { currentUserId: string; onRetry(): void }) {
  const { t } = useTranslation('chats');
  const { target, snapshot, source, controller, chatState, items, initialLastReadId } =
    conversation;
  const { roomId, targetMessageId } = target;
  const threadRootId = target.threadRootId || undefined;
  const repliesEnabled = target.repliesEnabled === true;
  const screen = useScreenSize();

  const virtuoso = useRef<VirtuosoHandle>(null);
  const [scroller, setScroller] = useState<HTMLElement | null>(null);
  const [header, setHeader] = useState<HTMLDivElement | null>(null);
  const [viewportHeight, setViewportHeight] = useState(0);
  const [listWidth, setListWidth] = useState(0);

  // ---- what each row draws ----
  const roomWithThreads = repliesEnabled && !threadRootId;
  const decorations = useMemo(
    () =>
      decorateItems(items, {
        initialLastReadId,
        hasOlder: snapshot.hasOlder,
        roomWithThreads,
      }),
    [items, initialLastReadId, snapshot.hasOlder, roomWithThreads],
  );
  const clampBodies = useMemo(() => hasSeveralAuthors(items), [items]);
  const indentAgents = roomWithThreads && !screen.md;
  const rowsById = useMemo(() => {
    const rows = new Map<string, Omit<RowProps, 'item'>>();
    items.forEach((item, index) => {
      const decoration = decorations[index]!;
      const previous = index > 0 ? items[index - 1] : undefined;
      rows.set(item.id, {
        ...decoration,
        isTarget: item.id === targetMessageId,
        indentAgent: indentAgents && isAgentLook(item) && item.role !== EMessageRole.System,
        ...(decoration.inlineAnswer === 'answer' && previous
          ? {
              rootId: previous.id,
              afterOwnRoot: !!currentUserId && previous.userId === currentUserId,
            }
          : {}),
      });
    });
    return rows;
  }, [items, decorations, targetMessageId, indentAgents, currentUserId]);

  const viewInfo = useMemo<ConversationViewInfo>(
    () => ({
      roomId,
      threadRootId,
      repliesEnabled,
      clampBodies,
      currentUserId,
      controller,
      openThread: onOpenThread,
    }),
    [roomId, threadRootId, repliesEnabled, clampBodies, currentUserId, controller, onOpenThread],
  );

  // ---- prepending without a jump ----
  const [anchor, setAnchor] = useState(() => ({ ids: items.map((i) => i.id), first: FIRST_INDEX }));
  let firstItemIndex = anchor.first;
  if (anchor.ids[0] !== items[0]?.id || anchor.ids.length !== items.length) {
    const ids = items.map((i) => i.id);
    firstItemIndex = nextFirstItemIndex(anchor.ids, ids, anchor.first);
    setAnchor({ ids, first: firstItemIndex });
  }

  // ---- a page counts as loading until 100 ms after it arrived ----
  const fetchingPage = snapshot.isFetchingOlder || snapshot.isFetchingNewer;
  const [wasFetching, setWasFetching] = useState(fetchingPage);
  const [pageSettling, setPageSettling] = useState(false);
  if (wasFetching !== fetchingPage) {
    setWasFetching(fetchingPage);
    if (!fetchingPage) setPageSettling(true);
  }
  useEffect(() => {
    if (!pageSettling) return;
    const timer = setTimeout(() => setPageSettling(false), PAGE_SETTLE_MS);
    return () => clearTimeout(timer);
  }, [pageSettling]);
  const pageLoading = fetchingPage || pageSettling;

  // ---- where the list opens: at the target, unless it is the last item; else at the end ----
  const [opening] = useState(() => {
    const index = targetMessageId ? items.findIndex((i) => i.id === targetMessageId) : -1;
    return index >= 0 && index < items.length - 1
      ? { atTarget: true, location: { index, align: 'start' as const } }
      : { atTarget: false, location: { index: 'LAST' as const, align: 'end' as const } };
  });
  const opensAtTarget = opening.atTarget;

  // ---- sticking to the end while the first content settles, and the cover over it ----
  const stick = useRef<{ until?: number; userScrolled: boolean }>({ userScrolled: false });
  const jumpToTop = useRef(false);
  // Whether the reader was within the follow threshold of the end when they last scrolled.
  const nearEnd = useRef(!opensAtTarget);
  const [covered, setCovered] = useState(true);
  const coverTimer = useRef<ReturnType<typeof setTimeout>>(undefined);
  const [rootOutOfView, setRootOutOfView] = useState(false);
  const [showBottomButton, setShowBottomButton] = useState(false);

  const uncoverSoon = useCallback(() => {
    if (coverTimer.current !== undefined) return;
    coverTimer.current = setTimeout(() => setCovered(false), COVER_HOLD_MS);
  }, []);
  useEffect(() => {
    // Should the list never report a size (nothing to lay out), the cover still goes.
    const fallback = setTimeout(uncoverSoon, COVER_MAX_MS);
    return () => {
      clearTimeout(fallback);
      clearTimeout(coverTimer.current);
    };
  }, [uncoverSoon]);
  // With nothing to measure (an empty thread) the cover has no size change to wait for.
  useEffect(() => {
    if (items.length === 0) uncoverSoon();
  }, [items.length, uncoverSoon]);

  const onHeightChanged = useCallback(() => {
    uncoverSoon();
    const handle = virtuoso.current;
    if (!handle) return;
    if (jumpToTop.current) {
      if (snapshot.hasOlder || snapshot.isFetchingOlder) handle.scrollTo({ top: 0 });
      else jumpToTop.current = false;
      return;
    }
    const toEnd = () => handle.scrollToIndex({ index: 'LAST', align: 'end', behavior: 'auto' });
    if (!opensAtTarget && !stick.current.userScrolled) {
      const now = Date.now();
      stick.current.until ??= now + STICK_TO_END_MS;
      if (now <= stick.current.until) return toEnd();
    }
    // An answer growing in the last row: a reader who was at the end stays there.
    if (nearEnd.current && !pageLoading) toEnd();
  }, [uncoverSoon, opensAtTarget, snapshot.hasOlder, snapshot.isFetchingOlder, pageLoading]);

  // ---- the reader's own scrolling, the scroll buttons, the list's measures ----
  useEffect(() => {
    if (!scroller) return;
    const userScrolled = () => {
      stick.current.userScrolled = true;
      jumpToTop.current = false;
    };
    // A press on the scroll bar itself, not on a message in the list.
    const pressed = (event: MouseEvent) => {
      if (event.target === scroller) userScrolled();
    };
    const onScroll = () => {
      const below = scroller.scrollHeight - scroller.scrollTop - scroller.clientHeight;
      nearEnd.current = below <= autoScrollThreshold(scroller.clientHeight);
      setShowBottomButton(scrollButtonVisible(below, window.innerHeight));
    };
    const measure = () => {
      setViewportHeight(scroller.clientHeight);
      setListWidth(scroller.clientWidth);
    };
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(scroller);
    scroller.addEventListener('wheel', userScrolled, { passive: true });
    scroller.addEventListener('touchmove', userScrolled, { passive: true });
    scroller.addEventListener('keydown', userScrolled);
    // Dragging the scroll bar.
    scroller.addEventListener('mousedown', pressed);
    scroller.addEventListener('scroll', onScroll, { passive: true });
    return () => {
      observer.disconnect();
      scroller.removeEventListener('wheel', userScrolled);
      scroller.removeEventListener('touchmove', userScrolled);
      scroller.removeEventListener('keydown', userScrolled);
      scroller.removeEventListener('mousedown', pressed);
      scroller.removeEventListener('scroll', onScroll);
    };
  }, [scroller]);

  // Thread views: has the root above the replies scrolled out of sight?
  useEffect(() => {
    if (!threadRootId || !header || !scroller) return;
    const observer = new IntersectionObserver(
      ([entry]) => setRootOutOfView(entry ? !entry.isIntersecting : false),
      { root: scroller },
    );
    observer.observe(header);
    return () => observer.disconnect();
  }, [threadRootId, header, scroller]);

  const followOutput = useCallback(
    (atBottom: boolean) => (atBottom && !pageLoading ? ('auto' as const) : false),
    [pageLoading],
  );

  const scrollToBottom = () => {
    stick.current.userScrolled = true;
    virtuoso.current?.scrollToIndex({ index: 'LAST', align: 'end', behavior: 'smooth' });
  };
  const scrollToTop = () => {
    stick.current.userScrolled = true;
    virtuoso.current?.scrollTo({ top: 0, behavior: 'smooth' });
    setTimeout(() => {
      jumpToTop.current = true;
      virtuoso.current?.scrollTo({ top: 0 });
    }, SCROLL_TO_TOP_JUMP_MS);
  };

  const fetchOlder = useCallback(() => {
    if (snapshot.hasOlder && !snapshot.isFetchingOlder) void source?.fetchOlder();
  }, [source, snapshot.hasOlder, snapshot.isFetchingOlder]);
  const fetchNewer = useCallback(() => {
    if (snapshot.hasNewer && !snapshot.isFetchingNewer) void source?.fetchNewer();
  }, [source, snapshot.hasNewer, snapshot.isFetchingNewer]);

  // When a view's first rows are on the page (read by the benchmark).
  const firstRowsMarked = useRef(false);
  const itemsRendered = useCallback((rendered: readonly unknown[]) => {
    if (firstRowsMarked.current || rendered.length === 0) return;
    firstRowsMarked.current = true;
    performance.mark(FIRST_ROWS_MARK);
  }, []);

  const listContext = useMemo<ListContext>(
    () => ({
      roomId,
      threadRootId,
      hasOlder: snapshot.hasOlder,
      hasNewer: snapshot.hasNewer,
      setHeader,
    }),
    [roomId, threadRootId, snapshot.hasOlder, snapshot.hasNewer],
  );

  const itemContent = useCallback(
    (_index: number, item: MessageRecord) => {
      const row = rowsById.get(item.id);
      return (
        <MessageRow
          roomId={roomId}
          item={item}
          dateSeparator={row?.dateSeparator ?? false}
          unreadDivider={row?.unreadDivider ?? false}
          grouped={row?.grouped ?? false}
          inlineAnswer={row?.inlineAnswer}
          isTarget={row?.isTarget ?? false}
          indentAgent={row?.indentAgent ?? false}
          rootId={row?.rootId}
          afterOwnRoot={row?.afterOwnRoot}
        />
      );
    },
    [rowsById, roomId],
  );

  // A measured width of the list sets the widest a media preview may be.
  const frameStyle = useMemo(
    () =>
      (listWidth > 0
        ? { '--media-max-width': `${mediaMaxWidth(listWidth)}px` }
        : {}) as CSSProperties,
    [listWidth],
  );

  return (
    <ConversationViewContext.Provider value={viewInfo}>
      <div className={styles.frame} style={frameStyle} data-testid="conversation-list">
        {snapshot.error != null && (
          <div className={styles.inlineError} role="alert">
            <span>{t('list.loadError')}</span>
            <button type="button" className={styles.linkButton} onClick={onRetry}>
              {t('list.retry')}
            </button>
          </div>
        )}
        {threadRootId && rootOutOfView && (
          <FloatingRootBar roomId={roomId} threadRootId={threadRootId} onPress={scrollToTop} />
        )}
        <Virtuoso<MessageRecord, ListContext>
          ref={virtuoso}
          className={styles.scroller}
          data={items}
          context={listContext}
          firstItemIndex={firstItemIndex}
          initialTopMostItemIndex={opening.location}
          computeItemKey={(_index, item) => item.id}
          itemContent={itemContent}
          components={LIST_COMPONENTS}
          alignToBottom
          followOutput={followOutput}
          atBottomThreshold={autoScrollThreshold(viewportHeight)}
          increaseViewportBy={LIST_OVERSCAN_PX}
          startReached={fetchOlder}
          endReached={fetchNewer}
          totalListHeightChanged={onHeightChanged}
          itemsRendered={itemsRendered}
          scrollerRef={(element) => setScroller(element instanceof HTMLElement ? element : null)}
        />
        <div
          className={`${styles.cover} ${covered ? '' : styles.coverGone}`}
          data-testid={covered ? 'list-cover' : undefined}
          aria-hidden="true"
        />
        <div className={styles.floatingButtons}>
          {threadRootId && rootOutOfView && (
            <IconButton
              icon="arrow-up"
              label={t('list.scrollToTop')}
              variant="secondary"
              tooltip="left"
              className={styles.floatingButton}
              onClick={scrollToTop}
              data-testid="scroll-to-top"
            />
          )}
          {showBottomButton && (
            <IconButton
              icon="arrow-down"
              label={t('list.scrollToBottom')}
              variant="secondary"
              tooltip="left"
              className={styles.floatingButton}
              onClick={scrollToBottom}
              data-testid="scroll-to-bottom"
            />
          )}
        </div>
      </div>
      <TypingIndicator entries={chatState?.typingUsers ?? []} />
    </ConversationViewContext.Provider>
  );
}
