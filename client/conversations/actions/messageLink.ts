import { ENV } from '../../core/env/env';

export interface MessageLinkTarget {
  roomId: string;
  messageId: string;
  /** Set in a thread view. */
  threadRootId?: string;
  /** The room's path in the current tab, e.g. "/threads/r/<id>". */
  roomPath: string;
}

/**
 * A link to a message others can open: built on the app's public address, never on the page's
 * own origin, which in the desktop shell is a local scheme nobody else can reach.
 */
export function messageLink(target: MessageLinkTarget, appUrl: string = ENV.appUrl): string {
  const base = appUrl.replace(/\/+$/, '');
  const params = new URLSearchParams({ messageId: target.messageId });
  if (target.threadRootId) params.set('threadRootId', target.threadRootId);
  params.set('main', target.threadRootId ? 'replies' : 'channel');
  const path = target.roomPath.startsWith('/') ? target.roomPath : `/${target.roomPath}`;
  return `${base}${path}?${params.toString()}`;
}
