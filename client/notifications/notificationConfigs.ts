import { removeMentions } from '../content/markdown/mentions';
import { buildQuery, getNotificationRoute } from '../core/navigation/routeBuilders';
import { ERoomMain } from '../core/navigation/routes';
import type { IconName } from '../core/ui/icons';
import { ENotificationType, type NotificationRecord } from './notificationTypes';

/** A translator of the notifications namespace: key, English default, values. */
export type Translate = (key: string, fallback: string, values?: Record<string, unknown>) => string;

export interface NotificationTypeConfig {
  icon: IconName;
  title(n: NotificationRecord, t: Translate): string;
  subtitle(n: NotificationRecord, t: Translate): string;
  caption?(n: NotificationRecord, t: Translate): string | undefined;
  route(n: NotificationRecord): string;
}

const meta = (n: NotificationRecord) => n.meta ?? {};
const channelName = (n: NotificationRecord) => meta(n).channelName ?? '';

/** The message, opened inside its reply thread when it has one. */
const messageRoute = (n: NotificationRecord) =>
  getNotificationRoute(n.id, {
    roomId: n.entityId,
    messageId: meta(n).messageId,
    threadRootId: meta(n).threadRootId,
  });

const roomRoute = (n: NotificationRecord) => getNotificationRoute(n.id, { roomId: n.entityId });

/** First reactor's name, and how many different people reacted. */
function reactionPeople(n: NotificationRecord) {
  const m = meta(n);
  const reactors = m.reactors ?? [];
  const name = reactors[0]?.name ?? m.reactorName ?? '';
  const distinct = m.distinctReactorCount ?? (reactors.length > 0 ? reactors.length : 1);
  return { name, distinct, entries: reactors.length };
}

export function reactionTitle(n: NotificationRecord, t: Translate): string {
  const { name, distinct, entries } = reactionPeople(n);
  if (distinct > 1) {
    const count = distinct - 1;
    return count === 1
      ? t('notifications:reaction.andOther', '{{reactorName}} and {{count}} other', {
          reactorName: name,
          count,
        })
      : t('notifications:reaction.andOthers', '{{reactorName}} and {{count}} others', {
          reactorName: name,
          count,
        });
  }
  if (entries > 1) {
    return t('notifications:reaction.times', '{{reactorName}} reacted {{count}} times', {
      reactorName: name,
      count: entries,
    });
  }
  return name;
}

export function reactionSubtitle(n: NotificationRecord, t: Translate): string {
  const m = meta(n);
  const emojis = m.emojis ?? [];
  if (emojis.length > 1) {
    return t('notifications:reaction.subtitleMany', 'Reacted {{emojis}} in {{channelName}}', {
      emojis: emojis.join(' '),
      channelName: channelName(n),
    });
  }
  return t('notifications:reaction.subtitle', 'Reacted {{emoji}} in {{channelName}}', {
    emoji: m.emoji ?? emojis[0] ?? '',
    channelName: channelName(n),
  });
}

export const NOTIFICATION_TYPE_CONFIGS: Readonly<
  Record<ENotificationType, NotificationTypeConfig>
> = {
  [ENotificationType.WORKSPACE_INVITATION]: {
    icon: 'space',
    title: (n) => meta(n).inviterName ?? n.title,
    subtitle: (_n, t) => t('notifications:types.workspaceInvitation', 'Workspace invitation'),
    route: () => '/',
  },
  [ENotificationType.ADDED_TO_CHANNEL]: {
    icon: 'threads',
    title: (n) => meta(n).adderName ?? n.title,
    subtitle: (_n, t) => t('notifications:types.channelInvitation', 'Channel invitation'),
    route: roomRoute,
  },
  [ENotificationType.MENTION]: {
    icon: 'user',
    title: (n) => meta(n).mentionerName ?? n.title,
    subtitle: (n, t) =>
      t('notifications:types.mention', 'Mention in {{channelName}}', {
        channelName: channelName(n),
      }),
    route: messageRoute,
  },
  [ENotificationType.NEW_MESSAGE]: {
    icon: 'message-dots-circle',
    title: (n) => meta(n).senderName ?? n.title,
    subtitle: (n, t) =>
      t('notifications:types.newMessage', 'New message in {{channelName}}', {
        channelName: channelName(n),
      }),
    route: messageRoute,
  },
  [ENotificationType.REACTION]: {
    icon: 'star',
    title: reactionTitle,
    subtitle: reactionSubtitle,
    // Always a thread: the one the reacted message sits in, or, for a root, its own.
    route: (n) => {
      const { messageId, threadRootId } = meta(n);
      const root = threadRootId || messageId;
      if (!n.entityId || !root) return messageRoute(n);
      return `${getNotificationRoute(n.id, { roomId: n.entityId })}?${buildQuery([
        ['messageId', messageId],
        ['threadRootId', root],
        ['main', ERoomMain.Replies],
      ])}`;
    },
  },
  [ENotificationType.THREAD_REPLY]: {
    icon: 'reply',
    title: (n) => meta(n).senderName ?? n.title,
    subtitle: (n, t) =>
      t('notifications:types.reply', 'Reply in {{channelName}}', { channelName: channelName(n) }),
    caption: (n, t) => {
      const preview = meta(n).threadRootPreview;
      return preview
        ? t('notifications:types.repliedTo', 'replied to: {{preview}}', { preview })
        : undefined;
    },
    route: messageRoute,
  },
  [ENotificationType.JOB_COMPLETED]: {
    icon: 'success',
    title: (n) => meta(n).jobName ?? n.title,
    subtitle: (_n, t) => t('notifications:types.jobCompleted', 'Job completed'),
    route: roomRoute,
  },
  [ENotificationType.JOB_FAILED]: {
    icon: 'error',
    title: (n) => meta(n).jobName ?? n.title,
    subtitle: (_n, t) => t('notifications:types.jobFailed', 'Job failed'),
    route: roomRoute,
  },
};

export function configFor(n: NotificationRecord): NotificationTypeConfig | undefined {
  return NOTIFICATION_TYPE_CONFIGS[n.type];
}

export enum ENotificationTab {
  All = 'all',
  Unread = 'unread',
  Mention = 'mention',
  Reply = 'reply',
  Reaction = 'reaction',
  Invite = 'invite',
  System = 'system',
}

export interface NotificationTab {
  key: ENotificationTab;
  label: string;
  labelKey: string;
  types?: readonly ENotificationType[];
  isRead?: boolean;
}

export const NOTIFICATION_TABS: readonly NotificationTab[] = [
  { key: ENotificationTab.All, label: 'All', labelKey: 'notifications:tabs.all' },
  {
    key: ENotificationTab.Unread,
    label: 'Unread',
    labelKey: 'notifications:tabs.unread',
    isRead: false,
  },
  {
    key: ENotificationTab.Mention,
    label: 'Mention',
    labelKey: 'notifications:tabs.mention',
    types: [ENotificationType.MENTION],
  },
  {
    key: ENotificationTab.Reply,
    label: 'Replies',
    labelKey: 'notifications:tabs.reply',
    types: [ENotificationType.THREAD_REPLY],
  },
  {
    key: ENotificationTab.Reaction,
    label: 'Reactions',
    labelKey: 'notifications:tabs.reaction',
    types: [ENotificationType.REACTION],
  },
  {
    key: ENotificationTab.Invite,
    label: 'Invite',
    labelKey: 'notifications:tabs.invite',
    types: [ENotificationType.WORKSPACE_INVITATION, ENotificationType.ADDED_TO_CHANNEL],
  },
  {
    key: ENotificationTab.System,
    label: 'System',
    labelKey: 'notifications:tabs.system',
    types: [ENotificationType.JOB_COMPLETED, ENotificationType.JOB_FAILED],
  },
];

/** The names a search text is matched against, beside the title and the message. */
export function searchableNames(n: NotificationRecord): string[] {
  const m = meta(n);
  return [
    m.senderName,
    m.mentionerName,
    m.adderName,
    m.inviterName,
    ...(m.reactors ?? []).map((r) => r.name),
    m.channelName,
    m.workspaceName,
  ].filter((name): name is string => !!name);
}

export function matchesSearch(n: NotificationRecord, search: string): boolean {
  const q = search.trim().toLowerCase();
  if (!q) return true;
  const message = n.message ? withoutMentionMarkup(n.message) : n.message;
  return [n.title, message, ...searchableNames(n)].some((text) =>
    (text ?? '').toLowerCase().includes(q),
  );
}

/**
 * Mention markup shown as the plain name: the message box's "{@}[Name](id)" (also files and
 * connectors, with their own trigger) and the older "[@Name](id)".
 */
export function withoutMentionMarkup(text: string): string {
  return removeMentions(text).replace(
    /\[@?([^\]]*)\]\([^)]*\)/g,
    (_all, name: string) => `@${name.replace(/^@/, '')}`,
  );
}

/** The person a row shows: sender, mentioner, adder, inviter or first reactor. */
export function actorId(n: NotificationRecord): string | undefined {
  const m = meta(n);
  return m.senderId ?? m.mentionerId ?? m.adderId ?? m.inviterId ?? m.reactors?.[0]?.userId;
}
