import { useEffect, useState } from 'react';

/** Reads the value of the last render; for engines that call back into a screen's props later. */
export interface LatestValue<T> {
  get(): T;
}

/**
 * A stable reader of a value that changes with renders, so that engines made once per view can
 * call the screen's latest callbacks without being made again when those change.
 */
export function useLatestValue<T>(value: T): LatestValue<T> {
  const [box] = useState(() => {
    let current = value;
    return { get: () => current, set: (next: T) => (current = next) };
  });
  useEffect(() => {
    box.set(value);
  });
  return box;
}
