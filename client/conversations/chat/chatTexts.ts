import { i18n } from '../../core/i18n/i18nInstance';
import type { ToastType } from '../../core/ui/toastStore';

/** Looks a text up in the "chats" namespace, with its English text until the tables arrive. */
export type Translate = (
  key: string,
  defaultValue: string,
  values?: Record<string, string | number>,
) => string;

export const translateChats: Translate = (key, defaultValue, values) =>
  i18n.t(key, { ns: 'chats', defaultValue, ...values });

export interface ChatNotice {
  type: ToastType;
  title: string;
  message?: string;
}

export const ChatErrorCode = {
  RateLimited: 'rate_limited',
  InvalidCommand: 'invalid_command',
} as const;

/** The notice for an error the service sent about a message. */
export function chatErrorNotice(code: string, text: string, t: Translate): ChatNotice {
  if (code === ChatErrorCode.RateLimited) {
    return {
      type: 'warning',
      title: t('chats:slowDown', 'Slow down'),
      message: t('chats:rateLimited', 'Maximum 60 messages per minute. Please wait a moment.'),
    };
  }
  if (code === ChatErrorCode.InvalidCommand) {
    return { type: 'error', title: t('chats:invalidRequest', 'Invalid request'), message: text };
  }
  return { type: 'error', title: t('chats:sendFailed', 'Failed to send message'), message: text };
}

export function sendFailedNotice(text: string, t: Translate): ChatNotice {
  return { type: 'error', title: t('chats:sendFailed', 'Failed to send message'), message: text };
}

export function editFailedNotice(t: Translate): ChatNotice {
  return {
    type: 'error',
    title: t('chats:editFailed', 'Failed to edit message'),
    message: t('chats:tryAgainLater', 'Please try again later'),
  };
}

/** "Ada is typing", "Ada and Bo are typing", "Multiple users are typing". */
export function typingIndicatorText(names: readonly string[], t: Translate): string {
  if (names.length === 0) return '';
  if (names.length === 1) return t('chats:isTyping', '{{names}} is typing', { names: names[0] });
  const joined =
    names.length === 2
      ? t('chats:twoUsers', '{{userName}} and {{userName2}}', {
          userName: names[0],
          userName2: names[1],
        })
      : t('chats:multipleUsers', 'Multiple users');
  return t('chats:areTyping', '{{names}} are typing', { names: joined });
}

/** Texts of an own message the service has not accepted. */
export function unsentMessageTexts(t: Translate) {
  return {
    notSent: t('chats:notSent', 'Not sent'),
    retry: t('chats:retrySend', 'Retry'),
    discard: t('chats:discardUnsent', 'Delete'),
  };
}
