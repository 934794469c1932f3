import { useEffect } from 'react';
import { isRouteErrorResponse, useRouteError } from 'react-router';
import { captureExceptionOnce } from '../errors/reportOnce';
import { RootErrorView } from '../startup/RootErrorView';

/**
 * Whether a route error is a fault worth reporting. An error answer below 500 (a path or record
 * that does not exist) is the user's situation, not a defect.
 */
function isFault(error: unknown): boolean {
  return !isRouteErrorResponse(error) || error.status >= 500;
}

// An error answer is a plain object; reports group and read better as an Error with its status.
function reportable(error: unknown): unknown {
  if (!isRouteErrorResponse(error)) return error;
  return new Error(`Route failed with ${error.status} ${error.statusText}`.trim());
}

/** Reports a route error once, however often its view is drawn. */
export function reportRouteError(error: unknown): void {
  if (!isFault(error)) return;
  if (captureExceptionOnce(error, reportable)) console.error('[Navigation]', 'Route error:', error);
}

/** Errors thrown while loading or drawing a route end in the same view as start-up failures. */
export function RouteErrorView() {
  const error = useRouteError();
  useEffect(() => reportRouteError(error), [error]);
  return <RootErrorView error={error} />;
}
