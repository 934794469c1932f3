/** Ids the client makes: client message ids, response slots and error notices. */

const COUNTER_DIGITS = 4;

/**
 * A source of client message ids: "<ms>-<counter>", the counter zero-padded to four digits. While
 * the clock has not moved past the last id's millisecond, that millisecond is kept and the counter
 * goes up, so ids are unique and ascend (as strings too) within a run, even if the clock steps
 * back.
 */
export function createEphemeralIdGenerator(now: () => number = Date.now): () => string {
  let lastMs = -1;
  let counter = 0;
  return () => {
    const ms = now();
    if (ms > lastMs) {
      lastMs = ms;
      counter = 0;
    } else {
      counter++;
    }
    return `${lastMs}-${String(counter).padStart(COUNTER_DIGITS, '0')}`;
  };
}

/** The window's client message ids. */
export const generateEphemeralId: () => string = createEphemeralIdGenerator();

export const RESPONSE_SLOT_SUFFIX = '_response_slot';
export const ERROR_NOTICE_SUFFIX = '_error';

/** The placeholder that stands for the answer to `triggeringMessageId` until it is stored. */
export function responseSlotId(triggeringMessageId: string): string {
  return triggeringMessageId + RESPONSE_SLOT_SUFFIX;
}

export function getTriggeringMessageIdFromResponseSlot(id: string): string {
  return id.endsWith(RESPONSE_SLOT_SUFFIX) ? id.slice(0, -RESPONSE_SLOT_SUFFIX.length) : id;
}

export function isResponseSlotId(id: string): boolean {
  return id.endsWith(RESPONSE_SLOT_SUFFIX);
}

export function errorNoticeId(originalMessageId: string | null | undefined): string {
  return (originalMessageId || 'unknown') + ERROR_NOTICE_SUFFIX;
}
