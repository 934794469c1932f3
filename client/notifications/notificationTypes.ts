/** Kinds of notification (wire values). */
export enum ENotificationType {
  WORKSPACE_INVITATION = 'WORKSPACE_INVITATION',
  MENTION = 'MENTION',
  NEW_MESSAGE = 'NEW_MESSAGE',
  ADDED_TO_CHANNEL = 'ADDED_TO_CHANNEL',
  THREAD_REPLY = 'THREAD_REPLY',
  REACTION = 'REACTION',
  JOB_COMPLETED = 'JOB_COMPLETED',
  JOB_FAILED = 'JOB_FAILED',
}

export interface NotificationReactor {
  name?: string;
  userId?: string;
}

/** Details by kind; every field is optional since each kind fills its own. */
export interface NotificationMeta {
  inviterName?: string;
  inviterId?: string;
  workspaceName?: string;
  adderName?: string;
  adderId?: string;
  channelName?: string;
  mentionerName?: string;
  mentionerId?: string;
  senderName?: string;
  senderId?: string;
  threadRootId?: string;
  messageId?: string;
  threadRootPreview?: string;
  reactors?: NotificationReactor[];
  reactorName?: string;
  distinctReactorCount?: number;
  emojis?: string[];
  emoji?: string;
  jobName?: string;
}

/** One notification as the client holds it (camelCase). */
export interface NotificationRecord {
  id: string;
  type: ENotificationType;
  entityId: string;
  entityType: string;
  title: string;
  message: string;
  createdAt: string;
  isRead: boolean;
  groupedUnreadCount?: number;
  userId?: string;
  meta: NotificationMeta;
}
