import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { globalScheduler } from '../realtime/gatewayEnvironment';
import {
  DRAFT_SAVE_DELAY_MS,
  DraftKeeper,
  draftKey,
  readDraft,
  restoreModel,
  type StoredDrafts,
} from './drafts';

function memoryDrafts(initial: StoredDrafts = {}) {
  let value = initial;
  const writes: StoredDrafts[] = [];
  return {
    get: () => value,
    set: (next: StoredDrafts) => {
      value = next;
      writes.push(next);
    },
    writes,
  };
}

const file = { filename: 'a.txt', path: '/a.txt', type: 'file' };

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('readDraft', () => {
  it('reads a draft and drops what is malformed or unfinished', () => {
    const stored = {
      'r:root': {
        message: 'hello',
        model: 'nimbrelagent-max',
        attachments: {
          '/a.txt': file,
          '/up.png': { ...file, path: '/up.png', uploadStatus: 'uploading' },
          '/bad': { filename: 3 },
          'no-slash': file,
        },
      },
      'r:t1': { message: 42, model: 'gpt-9', attachments: 'nope' },
      'r:t2': 'just text',
    };
    expect(readDraft(stored, 'r:root')).toEqual({
      message: 'hello',
      model: 'nimbrelagent-max',
      attachments: { '/a.txt': file },
    });
    expect(readDraft(stored, 'r:t1')).toEqual({ message: '', attachments: {} });
    expect(readDraft(stored, 'r:t2')).toBeNull();
    expect(readDraft(stored, 'constructor')).toBeNull();
  });

  it('restores a model from the thread, then the room, then the room default', () => {
    const stored = {
      [draftKey('r', 't1')]: { message: '', model: 'nimbrelagent-lite' },
      [draftKey('r', null)]: { message: '', model: 'nimbrelagent-max' },
    };
    expect(restoreModel(stored, 'r', 't1', undefined)).toBe('nimbrelagent-lite');
    expect(restoreModel(stored, 'r', 't2', undefined)).toBe('nimbrelagent-max');
    expect(restoreModel({}, 'r', 't2', 'nimbrelagent-lite')).toBe('nimbrelagent-lite');
    expect(restoreModel({}, 'r', null, 'unknown-model')).toBe('nimbrelagent-pro');
  });
});

describe('DraftKeeper', () => {
  it('writes once per pause in typing, keeping the draft’s other fields', () => {
    const storage = memoryDrafts({ 'r:root': { message: '', model: 'nimbrelagent-max' } });
    const keeper = new DraftKeeper(storage, globalScheduler);
    keeper.restore('r:root');
    for (const text of ['h', 'he', 'hel', 'hell', 'hello']) {
      keeper.changed('r:root', text, {});
      vi.advanceTimersByTime(DRAFT_SAVE_DELAY_MS - 50);
    }
    expect(storage.writes).toHaveLength(0);
    vi.advanceTimersByTime(50);
    expect(storage.writes).toHaveLength(1);
    expect(storage.get()['r:root']).toEqual({
      message: 'hello',
      attachments: {},
      model: 'nimbrelagent-max',
    });
  });

  it('keeps each thread’s and the room’s draft apart, writing a pending save when the key changes', () => {
    const storage = memoryDrafts();
    const keeper = new DraftKeeper(storage, globalScheduler);
    keeper.restore('r:root');
    keeper.changed('r:root', 'room text', { '/a.txt': file });
    // Switching before the delay ends still saves the room's text, under the room's key.
    expect(keeper.restore('r:t1')).toBeNull();
    expect(readDraft(storage.get(), 'r:root')?.message).toBe('room text');
    // A change that still belongs to the old key (the view has not restored yet) is not written.
    keeper.changed('r:root', 'late', {});
    keeper.changed('r:t1', 'thread text', {
      '/up.png': { ...file, path: '/up.png', uploadStatus: 'uploading' },
    });
    keeper.dispose();
    expect(readDraft(storage.get(), 'r:root')).toEqual({
      message: 'room text',
      attachments: { '/a.txt': file },
    });
    expect(readDraft(storage.get(), 'r:t1')).toEqual({ message: 'thread text', attachments: {} });
    vi.runAllTimers();
    expect(storage.writes).toHaveLength(2);
  });

  it('stores a model choice at once and an emptied text after a send', () => {
    const storage = memoryDrafts({ 'r:root': { message: 'draft', attachments: {} } });
    const keeper = new DraftKeeper(storage, globalScheduler);
    keeper.restore('r:root');
    keeper.saveModel('r:root', 'nimbrelagent-lite');
    expect(readDraft(storage.get(), 'r:root')?.model).toBe('nimbrelagent-lite');
    keeper.changed('r:root', '', {});
    vi.advanceTimersByTime(DRAFT_SAVE_DELAY_MS);
    expect(readDraft(storage.get(), 'r:root')).toEqual({
      message: '',
      attachments: {},
      model: 'nimbrelagent-lite',
    });
  });
});
