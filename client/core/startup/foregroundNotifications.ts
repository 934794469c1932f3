/**
 * Sets how notifications that arrive while the client is in front are shown: a banner and the
 * sound, no badge change, not added to the notification list. Push notifications are not part of
 * this build yet, so there is no handler to set.
 */
export function setForegroundNotificationHandler(): void {}
