/** Messages between the app and a sandboxed HTML page. */

/** The sandbox page is ready for its document. */
export const SANDBOX_READY_TYPE = 'nimbrel-sandbox-ready';
/** The app hands the sandbox page the document to run. */
export const SANDBOX_DOCUMENT_TYPE = 'nimbrel-sandbox-document';
/** The edited document, from the editor runtime. */
export const MESSAGE_TYPE = 'nimbrel-html-preview-change';
/** The app asks the editor runtime for an immediate change message. */
export const FLUSH_MESSAGE_TYPE = 'nimbrel-html-preview-flush';

export interface ChangeMessage {
  type: typeof MESSAGE_TYPE;
  html: string;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null;
}

export function isReadyMessage(data: unknown): boolean {
  return isRecord(data) && data.type === SANDBOX_READY_TYPE;
}

export function isChangeMessage(data: unknown): data is ChangeMessage {
  return isRecord(data) && data.type === MESSAGE_TYPE && typeof data.html === 'string';
}
