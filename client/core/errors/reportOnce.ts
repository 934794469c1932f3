import { captureException } from './sentry';

// Error views draw again whenever anything above them changes (effects even run twice in
// development), yet one thrown value is one fault and must become one report.
const reportedObjects = new WeakSet<object>();
let lastPrimitive: { value: unknown } | undefined;

/** Reports `error` unless this same error was reported before; says whether it reported. */
export function captureExceptionOnce(
  error: unknown,
  toReport: (error: unknown) => unknown = (same) => same,
): boolean {
  if (typeof error === 'object' && error !== null) {
    if (reportedObjects.has(error)) return false;
    reportedObjects.add(error);
  } else {
    if (lastPrimitive && Object.is(lastPrimitive.value, error)) return false;
    lastPrimitive = { value: error };
  }
  captureException(toReport(error));
  return true;
}
