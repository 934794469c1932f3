import { getSharedText, removeSharedItem, setSharedText } from '../stores/directAccess';
import { UPDATE_POPUP_DISMISSED_VERSION_KEY } from '../stores/storeKeys';

/** The latest version for which the user chose "Later"; shared by every window and user. */
export function getDismissedUpdateVersion(): string | null {
  return getSharedText(UPDATE_POPUP_DISMISSED_VERSION_KEY);
}

export function setDismissedUpdateVersion(version: string | null): void {
  if (version === null) removeSharedItem(UPDATE_POPUP_DISMISSED_VERSION_KEY);
  else setSharedText(UPDATE_POPUP_DISMISSED_VERSION_KEY, version);
}
