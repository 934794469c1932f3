import { memo, useCallback } from 'react';
import { useNavigate } from 'react-router';
import { useTranslation } from '../../core/i18n/useTranslation';
import { getRoomRouteForType } from '../../core/navigation/routeBuilders';
import { preloadRouteBundle } from '../../core/navigation/preloading';
import { Icon } from '../../core/ui/icons';
import { UserStore } from '../../core/stores';
import { useUserInfo } from '../../workspace/profileCache';
import { getRoomDisplayName, isLandingThread, type Room } from '../roomRecords';
import type { UnreadSummary } from '../../notifications/unreadSummary';
import { formatTimestamp } from '../../core/i18n/dateFormatting';
import { LandingDots } from '../LandingDots';
import { getRoomIcon, roomUnread } from './folders';
import { getLastMessageLine, splitMatches } from './lastMessageLine';
import { RoomRowMenu } from './RoomRowMenu';
import { ESectionSystemKey } from '../sections';
import styles from './RoomRow.module.css';

function Highlighted({ text, query }: { text: string; query?: string }) {
  if (!query) return <>{text}</>;
  return (
    <>
      {splitMatches(text, query).map((part, i) =>
        part.match ? (
          <mark key={i} className={styles.match}>
            {part.text}
          </mark>
        ) : (
          <span key={i}>{part.text}</span>
        ),
      )}
    </>
  );
}

/** Who wrote last and what, under a thread row's name. */
export function LastMessageText({ room, query }: { room: Room; query?: string }) {
  const { t } = useTranslation('rooms');
  const sender = room.lastMessageSenderId?.startsWith('user:')
    ? room.lastMessageSenderId.slice('user:'.length)
    : null;
  const profile = useUserInfo(sender);
  const line = getLastMessageLine(t, room, UserStore.get()?.id, () => profile.data?.name);
  switch (line.kind) {
    case 'empty':
      return <em className={styles.muted}>{line.text}</em>;
    case 'preview':
      return <Highlighted text={line.preview} query={query} />;
    case 'bot':
      return (
        <span className={styles.bot}>
          {line.prefix}
          <Highlighted text={line.preview} query={query} />
        </span>
      );
    case 'user':
      return (
        <>
          {line.prefix}
          <Highlighted text={line.preview} query={query} />
        </>
      );
  }
}

export interface RoomRowProps {
  room: Room;
  sectionKey: string | null;
  unread: UnreadSummary | undefined;
  /** Folder rows carry time and the last-message line; sidebar rows are one line. */
  variant: 'sidebar' | 'folder';
  starred?: boolean;
  query?: string;
  current?: boolean;
  onOpen?: (room: Room) => void;
}

/** One room in a list: icon, name (bold when unread), badge, and for folders time and preview. */
export const RoomRow = memo(function RoomRow({
  room,
  sectionKey,
  unread,
  variant,
  starred,
  query,
  current,
  onOpen,
}: RoomRowProps) {
  const { t } = useTranslation('rooms');
  const navigate = useNavigate();
  const icon = getRoomIcon(room, sectionKey);
  const counts = roomUnread(unread, room.id);
  const badge = room.isDm ? counts.messages : counts.mentions;
  const path = getRoomRouteForType(room.id, !!room.isDm);
  const screenPath = path.split('?')[0]!;
  const prepare = useCallback(() => void preloadRouteBundle(screenPath), [screenPath]);
  const open = () => {
    onOpen?.(room);
    // Also from inside the room: the plain route brings back its conversation view.
    navigate(path);
  };
  const name = isLandingThread(room) ? null : getRoomDisplayName(room);
  const stamp = room.lastMessageTimestamp || room.updatedOn;
  const time = variant === 'folder' && stamp ? formatTimestamp(stamp) : '';

  const filing = {
    starred:
      !!starred ||
      sectionKey === ESectionSystemKey.Starred ||
      room.systemKey === ESectionSystemKey.Starred,
    archived:
      sectionKey === ESectionSystemKey.Archives || room.systemKey === ESectionSystemKey.Archives,
  };
  return (
    <div
      data-testid="room-row"
      data-room-id={room.id}
      data-unread={counts.any || undefined}
      className={`${styles.item} ${variant === 'folder' ? styles.folder : ''}`}
    >
      <button
        type="button"
        data-testid="room-row-open"
        aria-current={current ? 'page' : undefined}
        className={styles.row}
        onClick={open}
        onPointerEnter={prepare}
        onFocus={prepare}
        onPointerDown={prepare}
      >
        <span className={styles.icon}>
          <Icon
            name={icon.icon}
            label={t(`rooms:icons.${icon.label}`, { defaultValue: icon.label })}
          />
        </span>
        <span className={styles.text}>
          <span className={styles.top}>
            <span className={`${styles.name} ${counts.any ? styles.unread : ''}`}>
              {name === null ? (
                <LandingDots
                  label={t('rooms:sidebar.newThread', { defaultValue: 'New thread' })}
                />
              ) : (
                <Highlighted text={name} query={query} />
              )}
            </span>
            {starred && !query && (
              <span className={styles.star}>
                <Icon
                  name="star"
                  size="sm"
                  label={t('rooms:icons.Starred', { defaultValue: 'Starred' })}
                />
              </span>
            )}
            {time && <span className={styles.time}>{time}</span>}
          </span>
          {variant === 'folder' && (
            <span className={styles.preview}>
              <LastMessageText room={room} query={query} />
            </span>
          )}
        </span>
        {badge > 0 && (
          <span className={styles.badge} data-testid="room-badge">
            {badge > 99 ? '99+' : badge}
          </span>
        )}
      </button>
      <span className={styles.menu}>
        <RoomRowMenu room={room} filing={filing} sectionKey={sectionKey} hasUnread={counts.any} />
      </span>
    </div>
  );
});
