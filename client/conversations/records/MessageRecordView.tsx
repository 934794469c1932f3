import { memo, useCallback } from 'react';
import { useTranslation } from '../../core/i18n/useTranslation';
import { Button } from '../../core/ui';
import { AGENT_DISPLAY_NAME } from '../messages/agentIdentity';
import { joinedText } from '../messages/joinedText';
import { isReply, messageHasReplies } from '../messages/messagePlacement';
import {
  EDeliveryStatus,
  EMessageCategory,
  EMessageRole,
  type MessageRecord,
} from '../messages/messageRecord';
import { unsentMessageTexts, translateChats } from '../chat/chatTexts';
import { MessageActionsSlot } from '../actions/MessageActions';
import { AuthorAvatar } from './AuthorAvatar';
import { bodyBlocks } from './bodySegments';
import { useMessageRecord } from '../messages/useMessageRecord';
import { ClampedBody } from './ClampedBody';
import { useChatState, useConversationView } from './conversationContext';
import { MessageBody } from './MessageBody';
import { MessageTime } from './MessageTime';
import { PendingDots } from './PendingDots';
import { ReplySummary } from './ReplySummary';
import styles from './MessageRecord.module.css';

export interface RecordDisplay {
  /** Continues the author's previous message: no avatar, name or time. */
  grouped?: boolean;
  /** Joined to the agent's answer drawn right below it ("root"), or that answer ("answer"). */
  inlineAnswer?: 'root' | 'answer';
  /** The reply summary of the root above, for an inline answer. */
  rootId?: string;
  /** An inline answer under the user's own message (the line is on the other side). */
  afterOwnRoot?: boolean;
  /** The thread's root drawn above its replies. */
  asThreadRoot?: boolean;
  /** Agent records stand indented under the messages they answer. */
  indentAgent?: boolean;
}

function hasShownContent(record: MessageRecord): boolean {
  const { textBlock, mediaBlock } = bodyBlocks(record.content);
  return textBlock.length > 0 || mediaBlock.length > 0;
}

function Stop({ record }: { record: MessageRecord }) {
  const { t } = useTranslation('chats');
  const { controller } = useConversationView();
  // Redrawn when the answers in progress change.
  useChatState(controller);
  if (!controller?.canCancel(record) || !record.triggeringMessageId) return null;
  const triggering = record.triggeringMessageId;
  return (
    <Button
      size="sm"
      icon="stop"
      className={styles.stop}
      onClick={() => controller.handleCancelMessage(triggering, record.threadRootId)}
      data-testid="stop-answer"
    >
      {t('record.stop')}
    </Button>
  );
}

function UnsentActions({ record }: { record: MessageRecord }) {
  const { controller } = useConversationView();
  if (record.deliveryStatus !== EDeliveryStatus.NotSent) return null;
  const texts = unsentMessageTexts(translateChats);
  return (
    <div className={styles.unsent} data-testid="unsent">
      <span>{texts.notSent}</span>
      <Button
        size="sm"
        variant="ghost"
        icon="retry"
        onClick={() => controller?.retrySend(record.id)}
      >
        {texts.retry}
      </Button>
      <Button size="sm" variant="ghost" onClick={() => controller?.discardUnsent(record.id)}>
        {texts.discard}
      </Button>
    </div>
  );
}

/** "replied to: …" with a way into the thread, on a reply that was also posted to the room. */
function BroadcastNote({ record }: { record: MessageRecord }) {
  const { t } = useTranslation('chats');
  const { openThread } = useConversationView();
  const root = record.threadRootId;
  if (!root) return null;
  return (
    <div className={styles.broadcast}>
      <span className={styles.broadcastPreview}>
        {t('record.repliedTo')} {record.threadRootPreview || '...'}
      </span>
      <Button size="sm" variant="ghost" icon="reply" onClick={() => openThread(root)}>
        {t('record.viewAllReplies')}
      </Button>
    </div>
  );
}

function Header({
  record,
  name,
  withDate,
  own,
}: {
  record: MessageRecord;
  name?: string;
  withDate: boolean;
  own?: boolean;
}) {
  return (
    <header className={`${styles.header} ${own ? styles.headerOwn : ''}`}>
      {name && <span className={styles.name}>{name}</span>}
      <MessageTime record={record} withDate={withDate} />
      {record.role === EMessageRole.Assistant && record.isEphemeral && <Stop record={record} />}
    </header>
  );
}

/**
 * One message as the conversation draws it: the user's own messages and other people's as
 * bubbles on opposite sides, the agent's answers with its mark, its progress as dots, client
 * notices in their own styles.
 */
export const MessageRecordView = memo(function MessageRecordView({
  record,
  display = {},
}: {
  record: MessageRecord;
  display?: RecordDisplay;
}) {
  const { t } = useTranslation('chats');
  const view = useConversationView();
  const { controller, currentUserId, openThread } = view;
  const onAnswer = useCallback(
    (triggering: string, answer: string) => controller?.handleAnswerQuestion(triggering, answer),
    [controller],
  );

  const agent = record.role === EMessageRole.Assistant;
  const streaming = agent && record.isEphemeral === true;
  const category = record.category;

  if (category === EMessageCategory.Error) return <ErrorNotice record={record} />;
  if (category === EMessageCategory.Rationale) {
    return <p className={styles.caption}>{joinedText(record)}</p>;
  }
  const pending =
    agent &&
    (category === EMessageCategory.PendingStatus ||
      (category === EMessageCategory.ResponseSlot && (record.content?.length ?? 0) === 0));
  const thinking = agent && category === EMessageCategory.Status && !hasShownContent(record);
  if (pending || thinking) {
    return (
      <div
        className={`${styles.progress} ${display.indentAgent ? styles.indented : ''}`}
        data-testid="answer-progress"
      >
        <PendingDots tone={pending ? 'pending' : 'thinking'} label={t('record.agentWorking')} />
        {thinking && <Stop record={record} />}
      </div>
    );
  }

  const own =
    record.role === EMessageRole.User && !!currentUserId && record.userId === currentUserId;
  const grouped = display.grouped === true;
  const threadView = !!view.threadRootId;
  const showSummary =
    view.repliesEnabled &&
    !threadView &&
    display.inlineAnswer !== 'root' &&
    messageHasReplies(record);
  const broadcast = record.isBroadcast === true && isReply(record) && !threadView;
  const clamp = view.clampBodies && !streaming && !display.asThreadRoot;
  const name = agent ? AGENT_DISPLAY_NAME : record.userName || record.userEmail || '';

  const body = record.isDeleted ? (
    <p className={styles.deleted}>{t('record.deleted')}</p>
  ) : (
    <ClampedBody clamp={clamp}>
      <MessageBody
        content={record.content ?? []}
        streaming={streaming}
        triggeringMessageId={record.triggeringMessageId}
        onAnswer={onAnswer}
      />
    </ClampedBody>
  );

  const classes = [
    styles.record,
    own ? styles.own : '',
    agent ? styles.agent : styles.person,
    grouped ? styles.grouped : '',
    display.indentAgent && agent ? styles.indented : '',
    display.inlineAnswer ? styles[`inline-${display.inlineAnswer}`] : '',
    own && display.inlineAnswer === 'root' ? styles.inlineOwn : '',
    display.afterOwnRoot ? styles.afterOwn : '',
    record.deliveryStatus === EDeliveryStatus.Sending ? styles.sending : '',
  ];

  return (
    <article
      className={classes.filter(Boolean).join(' ')}
      data-testid="message"
      data-message-id={record.id}
      data-role={record.role}
      data-own={own || undefined}
      data-streaming={streaming || undefined}
    >
      {!own && (
        <div className={styles.gutter}>
          {!grouped && (
            <AuthorAvatar
              userId={record.userId}
              userName={record.userName}
              userEmail={record.userEmail}
            />
          )}
        </div>
      )}
      <div className={styles.main}>
        {!grouped && (
          <Header
            record={record}
            name={own ? undefined : name}
            withDate={display.asThreadRoot === true}
            own={own}
          />
        )}
        {broadcast && <BroadcastNote record={record} />}
        {agent || record.isDeleted ? (
          body
        ) : (
          <div className={own ? styles.bubbleOwn : styles.bubble}>{body}</div>
        )}
        <UnsentActions record={record} />
        <MessageActionsSlot record={record} />
        {showSummary && (
          <ReplySummary metadata={record.replyMetadata} onOpen={() => openThread(record.id)} />
        )}
        {display.inlineAnswer === 'answer' && display.rootId && (
          <InlineAnswerSummary rootId={display.rootId} />
        )}
      </div>
    </article>
  );
});

/**
 * What went wrong with a message or its answer, under that message. When the message is the
 * user's own and stored, Retry asks the agent for the answer again.
 */
function ErrorNotice({ record }: { record: MessageRecord }) {
  const { t } = useTranslation('chats');
  const { roomId, controller } = useConversationView();
  const triggering = useMessageRecord(roomId, record.triggeringMessageId || undefined);
  const retry = triggering && controller?.canRegenerate(triggering) ? triggering.id : undefined;
  return (
    <div className={styles.notice} role="alert" data-testid="error-notice">
      <span>{joinedText(record)}</span>
      {retry && (
        <Button
          size="sm"
          variant="ghost"
          icon="retry"
          onClick={() => controller?.handleRegenerateMessage(retry)}
          data-testid="error-retry"
        >
          {t('record.retryAnswer')}
        </Button>
      )}
    </div>
  );
}

/** Under the agent's inline answer: the summary of the thread its root opened. */
function InlineAnswerSummary({ rootId }: { rootId: string }) {
  const { roomId, openThread, repliesEnabled } = useConversationView();
  const root = useMessageRecord(roomId, rootId);
  if (!repliesEnabled || !root) return null;
  return (
    <ReplySummary
      metadata={root.replyMetadata}
      withoutInlineAnswer
      onOpen={() => openThread(rootId)}
    />
  );
}
