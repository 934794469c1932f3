import type { IconName } from '../../core/ui';
import { isReply, messageHasReplies } from '../messages/messagePlacement';
import { EMessageRole, type MessageRecord } from '../messages/messageRecord';

/** Where an action shows besides the full menu. */
export enum EDisplayPriority {
  /** Only in the menu. */
  Dropdown = 'Dropdown',
  /** Also a button on the bar of every message. */
  UserMain = 'UserMain',
  /** Also a button on the bar of agent messages and of messages with reactions. */
  AIMain = 'AIMain',
}

export type MessageActionId =
  | 'viewReactions'
  | 'reply'
  | 'follow'
  | 'unfollow'
  | 'regenerate'
  | 'edit'
  | 'bookmark'
  | 'removeBookmark'
  | 'copy'
  | 'copyMarkdown'
  | 'copyLink'
  | 'delete';

export interface MessageAction {
  id: MessageActionId;
  /** Menu groups, drawn in order with a separator between them. */
  group: 1 | 2 | 3 | 4 | 5;
  priority: EDisplayPriority;
  icon: IconName;
  danger?: boolean;
}

export interface ActionContext {
  record: MessageRecord;
  repliesEnabled: boolean;
  /** Set in a thread view. */
  threadRootId?: string;
  canRegenerate: boolean;
  bookmarked: boolean;
}

export function hasReactions(record: MessageRecord): boolean {
  return Object.values(record.reactions ?? {}).some(
    (entry) => (entry?.users?.length ?? entry?.count ?? 0) > 0,
  );
}

/** The actions a message offers, in menu order. A deleted message offers groups 1 and 2 only. */
export function messageActions(ctx: ActionContext): MessageAction[] {
  const { record } = ctx;
  const list: MessageAction[] = [];
  const add = (
    id: MessageActionId,
    group: MessageAction['group'],
    icon: IconName,
    priority = EDisplayPriority.Dropdown,
    danger = false,
  ) => list.push({ id, group, priority, icon, ...(danger ? { danger } : {}) });

  if (hasReactions(record)) add('viewReactions', 1, 'smile');

  const inThread = !!ctx.threadRootId;
  const reply = isReply(record);
  if (ctx.repliesEnabled && (!inThread || record.id === ctx.threadRootId)) {
    add('reply', 2, 'reply', EDisplayPriority.UserMain);
  }
  if (ctx.repliesEnabled && !reply && (messageHasReplies(record) || inThread)) {
    const following = record.replyMembership?.notificationLevel === 'FOLLOWING';
    add(following ? 'unfollow' : 'follow', 2, following ? 'bell-off' : 'bell');
  }
  if (record.isDeleted) return list;

  if (ctx.canRegenerate) add('regenerate', 3, 'retry');
  // People's messages only: an agent answer's code, steps and questions would not survive a
  // plain text edit.
  if (record.role === EMessageRole.User) add('edit', 3, 'edit');

  add(ctx.bookmarked ? 'removeBookmark' : 'bookmark', 4, 'bookmark');
  add('copy', 4, 'copy', EDisplayPriority.AIMain);
  add('copyMarkdown', 4, 'code');
  add('copyLink', 4, 'link');

  add('delete', 5, 'trash', EDisplayPriority.Dropdown, true);
  return list;
}

/** The actions with their own button on the bar (the menu still lists them all). */
export function barActions(record: MessageRecord, actions: MessageAction[]): MessageAction[] {
  const aiMain = record.role === EMessageRole.Assistant || hasReactions(record);
  return actions.filter(
    (a) =>
      a.priority === EDisplayPriority.UserMain ||
      (a.priority === EDisplayPriority.AIMain && aiMain),
  );
}

/** The "+" reaction button stands on the bar while a live message has no reactions yet. */
export function showsAddReaction(record: MessageRecord): boolean {
  return !record.isDeleted && !hasReactions(record);
}
