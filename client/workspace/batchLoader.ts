/** Runs `dispatch` once the current turn of the event loop (with its promise jobs) is over. */
export type BatchScheduler = (dispatch: () => void) => void;

const nextTurn: BatchScheduler = (dispatch) => {
  setTimeout(dispatch, 0);
};

export interface BatchLoaderOptions<K, V> {
  /** One answer per key, in the order given. */
  batch: (keys: readonly K[]) => Promise<readonly V[]>;
  maxBatchSize: number;
  schedule?: BatchScheduler;
}

export interface BatchLoader<K, V> {
  load(key: K): Promise<V>;
  loadMany(keys: readonly K[]): Promise<V[]>;
}

interface Waiting<V> {
  resolve: (value: V) => void;
  reject: (error: unknown) => void;
}

/**
 * Collects the lookups of one event-loop turn and answers them with as few requests as the batch
 * size allows. Nothing is remembered between turns: the query cache is the one cache of answers.
 * A key asked twice in one turn is sent once.
 */
export function createBatchLoader<K, V>({
  batch,
  maxBatchSize,
  schedule = nextTurn,
}: BatchLoaderOptions<K, V>): BatchLoader<K, V> {
  if (!(maxBatchSize >= 1)) throw new RangeError('maxBatchSize must be at least 1');
  let queue: Map<K, Waiting<V>[]> | undefined;

  const dispatch = () => {
    const pending = queue;
    queue = undefined;
    if (!pending) return;
    const keys = [...pending.keys()];
    for (let start = 0; start < keys.length; start += maxBatchSize) {
      void runBatch(keys.slice(start, start + maxBatchSize), pending);
    }
  };

  const runBatch = async (keys: K[], pending: Map<K, Waiting<V>[]>) => {
    const settle = (key: K, action: (waiting: Waiting<V>) => void) =>
      pending.get(key)?.forEach(action);
    try {
      const values = await batch(keys);
      if (values.length !== keys.length) {
        throw new Error(`Batch answered ${values.length} values for ${keys.length} keys`);
      }
      keys.forEach((key, i) => settle(key, (waiting) => waiting.resolve(values[i] as V)));
    } catch (error) {
      keys.forEach((key) => settle(key, (waiting) => waiting.reject(error)));
    }
  };

  const load = (key: K) =>
    new Promise<V>((resolve, reject) => {
      if (!queue) {
        queue = new Map();
        schedule(dispatch);
      }
      const waiting = queue.get(key);
      if (waiting) waiting.push({ resolve, reject });
      else queue.set(key, [{ resolve, reject }]);
    });

  return { load, loadMany: (keys) => Promise.all(keys.map(load)) };
}
