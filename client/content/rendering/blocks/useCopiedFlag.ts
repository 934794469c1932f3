import { useCallback, useEffect, useRef, useState } from 'react';

/** How long a copy button says "Copied". */
export const COPIED_FEEDBACK_MS = 2000;

/** A flag that turns on after a successful copy and off again after the feedback time. */
export function useCopiedFlag(): [boolean, (copy: () => Promise<boolean>) => void] {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const run = useCallback((copy: () => Promise<boolean>) => {
    void copy().then((ok) => {
      if (!ok) return;
      setCopied(true);
      clearTimeout(timer.current);
      timer.current = setTimeout(() => setCopied(false), COPIED_FEEDBACK_MS);
    });
  }, []);
  return [copied, run];
}
