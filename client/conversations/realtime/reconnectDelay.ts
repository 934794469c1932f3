/**
 * Exponential back-off capped at `max`, plus up to one second of jitter added after the cap so
 * that windows dropped together do not all come back in the same instant.
 */
export function calculateReconnectDelay(
  attempt: number,
  base: number,
  max: number,
  random: () => number = Math.random,
): number {
  const exponential = Math.min(base * 2 ** Math.max(0, attempt), max);
  return exponential + random() * 1000;
}
