import { isValidModel, modelOrDefault } from '../../rooms/agentModels';
import type { GatewayScheduler, TimerHandle } from '../realtime/gatewayEnvironment';
import { uploadedOnly, type AttachmentEntry, type AttachmentMap } from './composerState';

/** Typing pauses this long before the draft is written, so storage sees one write per pause. */
export const DRAFT_SAVE_DELAY_MS = 300;

export interface Draft {
  message: string;
  attachments: AttachmentMap;
  model?: string;
}

/** The drafts object as stored: draft key → draft. Other windows and users may write it. */
export type StoredDrafts = Readonly<Record<string, unknown>>;

/** The piece of the drafts store the keeper uses. */
export interface DraftsStorage {
  get(): StoredDrafts;
  set(value: StoredDrafts): void;
}

/** A room's drafts are keyed by the room and the thread root, or "root" for the room itself. */
export function draftKey(roomId: string, threadRootId?: string | null): string {
  return `${roomId}:${threadRootId || 'root'}`;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function readAttachment(key: string, value: unknown): AttachmentEntry | null {
  if (!key.startsWith('/') || !isRecord(value)) return null;
  const { filename, path, type, uploadStatus, existingAttachment } = value;
  if (typeof filename !== 'string' || typeof path !== 'string' || typeof type !== 'string') {
    return null;
  }
  // A draft only ever holds finished uploads; anything else is stale or foreign.
  if (uploadStatus !== undefined) return null;
  return { filename, path, type, ...(existingAttachment === true ? { existingAttachment } : {}) };
}

/**
 * The draft under a key, or null when there is none or the stored value is not a draft.
 * Malformed attachment entries are dropped one by one; a bad model reads as none.
 */
export function readDraft(drafts: StoredDrafts, key: string): Draft | null {
  const value = Object.hasOwn(drafts, key) ? drafts[key] : undefined;
  if (!isRecord(value)) return null;
  const message = typeof value.message === 'string' ? value.message : '';
  const attachments: Record<string, AttachmentEntry> = {};
  if (isRecord(value.attachments)) {
    for (const [path, entry] of Object.entries(value.attachments)) {
      const read = readAttachment(path, entry);
      if (read) attachments[path] = read;
    }
  }
  return { message, attachments, ...(isValidModel(value.model) ? { model: value.model } : {}) };
}

/** The model for a view: its own draft's, a thread falls back to its room's, then the room default. */
export function restoreModel(
  drafts: StoredDrafts,
  roomId: string,
  threadRootId: string | null | undefined,
  roomDefaultModel: unknown,
): string {
  const own = readDraft(drafts, draftKey(roomId, threadRootId))?.model;
  if (own) return own;
  if (threadRootId) {
    const room = readDraft(drafts, draftKey(roomId, null))?.model;
    if (room) return room;
  }
  return modelOrDefault(roomDefaultModel);
}

interface PendingSave {
  key: string;
  message: string;
  attachments: AttachmentMap;
}

/**
 * Writes the text of one view into its draft, 300 ms after the last change. The scope is the
 * key the current text belongs to: while the view has moved to another key and not restored
 * yet, nothing is written, and a save still pending for the old key is written at once when the
 * key changes or the view goes away.
 */
export class DraftKeeper {
  private scope: string | null = null;
  private pending: PendingSave | null = null;
  private timer: TimerHandle | null = null;

  constructor(
    private readonly storage: DraftsStorage,
    private readonly scheduler: Pick<GatewayScheduler, 'setTimeout' | 'clearTimeout'>,
  ) {}

  get draftScope(): string | null {
    return this.scope;
  }

  /** Makes `key` current: flushes what is pending for the old one and reads the new draft. */
  restore(key: string): Draft | null {
    this.flush();
    this.scope = key;
    return readDraft(this.storage.get(), key);
  }

  /** Schedules the save of `key`'s text; ignored unless `key` is the current scope. */
  changed(key: string, message: string, attachments: AttachmentMap): void {
    if (key !== this.scope) return;
    this.pending = { key, message, attachments };
    this.clearTimer();
    this.timer = this.scheduler.setTimeout(() => {
      this.timer = null;
      this.flush();
    }, DRAFT_SAVE_DELAY_MS);
  }

  /** Stores a model choice for `key` at once. */
  saveModel(key: string, model: string): void {
    this.write(key, { model });
  }

  /** Writes a pending save now. */
  flush(): void {
    this.clearTimer();
    const pending = this.pending;
    this.pending = null;
    if (!pending) return;
    this.write(pending.key, {
      message: pending.message,
      attachments: uploadedOnly(pending.attachments),
    });
  }

  /** The view goes away: write what is pending and stop. */
  dispose(): void {
    this.flush();
    this.scope = null;
  }

  private write(key: string, patch: Partial<Draft>): void {
    const drafts = this.storage.get();
    const previous = Object.hasOwn(drafts, key) && isRecord(drafts[key]) ? drafts[key] : {};
    this.storage.set({ ...drafts, [key]: { ...previous, ...patch } });
  }

  private clearTimer(): void {
    if (this.timer === null) return;
    this.scheduler.clearTimeout(this.timer);
    this.timer = null;
  }
}
