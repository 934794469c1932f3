import { useInfiniteQuery, useQueryClient } from '@tanstack/react-query';
import { useMemo, useState, type ReactNode, type UIEvent } from 'react';
import { useNavigate, useParams } from 'react-router';
import { useTranslation } from '../core/i18n/useTranslation';
import {
  Avatar,
  Button,
  CenteredActions,
  CenteredText,
  CenteredView,
  Icon,
  IconButton,
  Spinner,
  TextInput,
} from '../core/ui';
import { useUserInfo } from '../workspace/profileCache';
import styles from './ActivitiesList.module.css';
import {
  actorId,
  configFor,
  ENotificationTab,
  matchesSearch,
  NOTIFICATION_TABS,
  withoutMentionMarkup,
  type Translate,
} from './notificationConfigs';
import { flattenNotifications, notificationsFeedQuery } from './notificationQueries';
import type { NotificationRecord } from './notificationTypes';
import { deleteOne, markRoomRead } from './notificationWrites';
import { relativeTime } from './relativeTime';

/** More pages load once the end is within this share of the visible height. */
const LOAD_MORE_THRESHOLD = 0.2;

function Highlighted({ text, search }: { text: string; search: string }) {
  const q = search.trim().toLowerCase();
  if (!q) return <>{text}</>;
  const parts: ReactNode[] = [];
  const lower = text.toLowerCase();
  let at = 0;
  for (let hit = lower.indexOf(q); hit >= 0; hit = lower.indexOf(q, at)) {
    if (hit > at) parts.push(text.slice(at, hit));
    parts.push(
      <mark key={hit} className={styles.mark}>
        {text.slice(hit, hit + q.length)}
      </mark>,
    );
    at = hit + q.length;
  }
  parts.push(text.slice(at));
  return <>{parts}</>;
}

function ActivityRow({
  notification,
  search,
  active,
  t,
  language,
  now,
  onOpen,
  onDelete,
}: {
  notification: NotificationRecord;
  search: string;
  active: boolean;
  t: Translate;
  language: string;
  now: number;
  onOpen: () => void;
  onDelete: () => void;
}) {
  const config = configFor(notification);
  const profile = useUserInfo(actorId(notification)).data as
    { name?: string; email?: string; picture?: string | null } | undefined;
  const title = config?.title(notification, t) ?? notification.title;
  const caption = config?.caption?.(notification, t);
  const unread = !notification.isRead;
  const count = unread ? (notification.groupedUnreadCount ?? 1) : 0;
  return (
    <li className={styles.rowWrap}>
      <button
        type="button"
        data-testid="activity-row"
        data-notification-id={notification.id}
        aria-current={active ? 'true' : undefined}
        className={`${styles.row} ${unread ? styles.unread : ''}`}
        onClick={onOpen}
      >
        {profile ? (
          <Avatar name={profile.name} email={profile.email} picture={profile.picture} size="md" />
        ) : (
          <span className={styles.typeIcon}>
            <Icon name={config?.icon ?? 'bell'} />
          </span>
        )}
        <span className={styles.body}>
          <span className={styles.topLine}>
            <span className={styles.subtitle}>{config?.subtitle(notification, t)}</span>
            <span>{relativeTime(notification.createdAt, now, language)}</span>
          </span>
          <span className={styles.name}>
            <Highlighted text={title} search={search} />
          </span>
          {caption && <span className={styles.caption}>{caption}</span>}
          {notification.message && (
            <span className={styles.message}>
              <Highlighted text={withoutMentionMarkup(notification.message)} search={search} />
            </span>
          )}
        </span>
        {count > 0 && (
          <span className={styles.count} data-testid="activity-unread">
            {count}
          </span>
        )}
      </button>
      <IconButton
        icon="close"
        size="sm"
        label={t('notifications:delete', 'Delete')}
        className={styles.delete}
        data-testid="activity-delete"
        onClick={onDelete}
      />
    </li>
  );
}

/** The Activities list: the user's notifications by tab, searchable, newest first. */
export function ActivitiesList() {
  const { t: translate, i18n } = useTranslation('notifications');
  const t: Translate = (key, fallback, values) =>
    translate(key, { defaultValue: fallback, ...values });
  const client = useQueryClient();
  const navigate = useNavigate();
  const { notificationId } = useParams();
  const [tab, setTab] = useState(ENotificationTab.All);
  const [search, setSearch] = useState('');
  const [marking, setMarking] = useState(false);
  // Relative times are as of the last answer; a refresh brings them forward.
  const [now] = useState(() => Date.now());
  const chosen = NOTIFICATION_TABS.find((x) => x.key === tab) ?? NOTIFICATION_TABS[0]!;
  const params = useMemo(
    () => ({ types: chosen.types, isRead: chosen.isRead }),
    [chosen.types, chosen.isRead],
  );
  const feed = useInfiniteQuery(notificationsFeedQuery(params));
  const all = flattenNotifications(feed.data?.pages);
  const shown = all.filter((n) => matchesSearch(n, search));
  const trimmed = search.trim();

  const onScroll = (event: UIEvent<HTMLElement>) => {
    const el = event.currentTarget;
    const left = el.scrollHeight - el.scrollTop - el.clientHeight;
    if (
      left <= el.clientHeight * LOAD_MORE_THRESHOLD &&
      feed.hasNextPage &&
      !feed.isFetchingNextPage
    ) {
      void feed.fetchNextPage();
    }
  };

  const markAll = async () => {
    setMarking(true);
    try {
      await markRoomRead(client);
    } finally {
      setMarking(false);
    }
  };

  let body: ReactNode;
  if (feed.isPending) {
    body = (
      <CenteredView testId="activities-loading">
        <Spinner />
      </CenteredView>
    );
  } else if (feed.isError) {
    body = (
      <CenteredView testId="activities-error" role="alert">
        <CenteredText>{t('notifications:loadError', 'Error loading notifications')}</CenteredText>
        <CenteredActions>
          <Button onClick={() => void feed.refetch()}>{t('notifications:retry', 'Retry')}</Button>
        </CenteredActions>
      </CenteredView>
    );
  } else if (shown.length === 0) {
    body = (
      <CenteredView testId="activities-empty">
        {trimmed ? (
          <>
            <CenteredText>
              {t('notifications:emptyNoResultsTitle', 'No results found')}
            </CenteredText>
            <CenteredText>
              {t('notifications:emptyNoResultsDescription', 'No activities matching "{{search}}"', {
                search: trimmed,
              })}
            </CenteredText>
          </>
        ) : (
          <CenteredText>{t('notifications:emptyAllCaughtUp', 'All caught up!')}</CenteredText>
        )}
      </CenteredView>
    );
  } else {
    body = (
      <ul className={styles.list} data-testid="activities-list" onScroll={onScroll}>
        {shown.map((n) => (
          <ActivityRow
            key={n.id}
            notification={n}
            search={search}
            active={n.id === notificationId}
            t={t}
            language={i18n.language}
            now={Math.max(now, feed.dataUpdatedAt)}
            onOpen={() => {
              if (n.id === notificationId) return;
              void navigate(configFor(n)?.route(n) ?? '/');
            }}
            onDelete={() => void deleteOne(client, n.id).catch(() => undefined)}
          />
        ))}
        {feed.hasNextPage && (
          <li className={styles.foot}>
            <Spinner size="small" />
          </li>
        )}
      </ul>
    );
  }

  return (
    <section
      className={styles.panel}
      data-testid="activities"
      aria-label={t('notifications:title', 'Activities')}
    >
      <div className={styles.header}>
        <h1 className={styles.title}>{t('notifications:title', 'Activities')}</h1>
        <Button
          variant="secondary"
          size="sm"
          icon="check"
          disabled={marking}
          aria-busy={marking}
          data-testid="activities-mark-all"
          onClick={() => void markAll()}
        >
          {t('notifications:markAllAsRead', 'Mark all as read')}
        </Button>
      </div>
      <TextInput
        className={styles.search}
        type="search"
        value={search}
        placeholder={t('notifications:searchPlaceholder', 'Search activities...')}
        aria-label={t('notifications:searchPlaceholder', 'Search activities...')}
        data-testid="activities-search"
        onChange={(e) => setSearch(e.target.value)}
      />
      <div
        className={styles.chips}
        role="group"
        aria-label={t('notifications:tabsLabel', 'Filter')}
      >
        {NOTIFICATION_TABS.map((x) => (
          <button
            key={x.key}
            type="button"
            className={styles.chip}
            aria-pressed={x.key === tab}
            data-testid={`activities-tab-${x.key}`}
            onClick={() => setTab(x.key)}
          >
            {t(x.labelKey, x.label)}
          </button>
        ))}
      </div>
      {body}
    </section>
  );
}
