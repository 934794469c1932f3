import type { DehydratedState } from '@tanstack/react-query';

export type DehydratedQuery = DehydratedState['queries'][number];

/**
 * What an area of the client decides about its own entries in the persisted cache: which are
 * written and in what form, and which belong together.
 */
export interface PersistPolicy {
  /** Rewrites the entries about to be written: trims some, leaves out others. */
  select?(queries: readonly DehydratedQuery[]): DehydratedQuery[];
  /**
   * Entries with the same unit are kept or dropped together when the cache must shrink to fit;
   * undefined leaves the entry on its own.
   */
  unitOf?(query: DehydratedQuery): string | undefined;
}

const policies = new Set<PersistPolicy>();

/** Adds a policy for every later write; returns the function that removes it again. */
export function registerPersistPolicy(policy: PersistPolicy): () => void {
  policies.add(policy);
  return () => policies.delete(policy);
}

export function applyPersistPolicies(queries: readonly DehydratedQuery[]): DehydratedQuery[] {
  let selected = [...queries];
  for (const policy of policies) {
    if (policy.select) selected = policy.select(selected);
  }
  return selected;
}

/** The unit an entry is persisted in: its policy's, else its own. */
export function persistUnitOf(query: DehydratedQuery): string {
  for (const policy of policies) {
    const unit = policy.unitOf?.(query);
    if (unit !== undefined) return unit;
  }
  return query.queryHash;
}
