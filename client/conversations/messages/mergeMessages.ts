import { authorTextSignature } from './joinedText';
import { EMessageCategory, EMessageRole, type MessageRecord } from './messageRecord';

/**
 * How much earlier than the local copy the service may date the same message: the two clocks are
 * not the same clock.
 */
export const CLOCK_SKEW_ALLOWANCE_MS = 2 * 60 * 1000;

export interface MergeInput {
  /** Records of the history pages, in page order. */
  persisted: readonly MessageRecord[];
  /** Optimistic user messages and error notices of the view. */
  local: readonly MessageRecord[];
  /** Response slots of the view. */
  streaming: readonly MessageRecord[];
  threadRootId?: string | null;
}

function timeOf(record: MessageRecord): number {
  const ms = Date.parse(record.timestamp);
  return Number.isNaN(ms) ? Number.NEGATIVE_INFINITY : ms;
}

function asPersisted(record: MessageRecord): MessageRecord {
  return record.category === EMessageCategory.Response && record.isEphemeral === false
    ? record
    : { ...record, category: EMessageCategory.Response, isEphemeral: false };
}

function asEphemeral(record: MessageRecord): MessageRecord {
  return record.isEphemeral === true ? record : { ...record, isEphemeral: true };
}

/**
 * Local user records that the service already holds, matched to its copies one to one: first by
 * client id, then (for copies that name no client id) by author and text, only with a copy that
 * is not older than the local one.
 */
function alreadyStored(
  persisted: readonly MessageRecord[],
  local: readonly MessageRecord[],
): Set<MessageRecord> {
  const stored = new Set<MessageRecord>();
  const localUsers = local.filter((record) => record.role === EMessageRole.User);
  if (localUsers.length === 0) return stored;

  const byClientId = new Map<string, MessageRecord>();
  const unnamedBySignature = new Map<string, MessageRecord[]>();
  for (const record of persisted) {
    if (record.role !== EMessageRole.User) continue;
    if (record.originalMessageId) {
      byClientId.set(record.originalMessageId, record);
    } else {
      // A copy that names its client id can only ever be that message's copy.
      const signature = authorTextSignature(record);
      const bucket = unnamedBySignature.get(signature) ?? [];
      bucket.push(record);
      unnamedBySignature.set(signature, bucket);
    }
  }

  const unmatched: MessageRecord[] = [];
  for (const record of localUsers) {
    if (byClientId.has(record.id)) stored.add(record);
    else unmatched.push(record);
  }
  const claimed = new Set<MessageRecord>();
  for (const record of unmatched) {
    const bucket = unnamedBySignature.get(authorTextSignature(record));
    if (!bucket) continue;
    const earliest = timeOf(record) - CLOCK_SKEW_ALLOWANCE_MS;
    const copy = bucket.find(
      (candidate) => !claimed.has(candidate) && timeOf(candidate) >= earliest,
    );
    if (!copy) continue;
    claimed.add(copy);
    stored.add(record);
  }
  return stored;
}

/**
 * The list a conversation view shows: the history's records, then the local records the service
 * does not hold yet, with each response slot directly after the message it answers (first when
 * that is the view's thread root, drawn above the list; last when it is not shown).
 */
export function mergeMessages({
  persisted,
  local,
  streaming,
  threadRootId,
}: MergeInput): MessageRecord[] {
  const stored = alreadyStored(persisted, local);
  const list = persisted.map(asPersisted);
  for (const record of local) {
    if (!stored.has(record)) list.push(asEphemeral(record));
  }
  if (streaming.length === 0) return list;

  const listed = new Set(list.map((record) => record.id));
  const after = new Map<string, MessageRecord[]>();
  const first: MessageRecord[] = [];
  const last: MessageRecord[] = [];
  for (const slot of streaming.map(asEphemeral)) {
    const trigger = slot.triggeringMessageId ?? '';
    if (listed.has(trigger)) {
      const slots = after.get(trigger) ?? [];
      slots.push(slot);
      after.set(trigger, slots);
    } else if (threadRootId && trigger === threadRootId) {
      first.push(slot);
    } else {
      last.push(slot);
    }
  }
  const merged: MessageRecord[] = [...first];
  for (const record of list) {
    merged.push(record);
    const slots = after.get(record.id);
    if (slots) merged.push(...slots);
  }
  merged.push(...last);
  return merged;
}
