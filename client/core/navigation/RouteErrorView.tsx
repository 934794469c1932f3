import { useRouteError } from 'react-router';
import { RootErrorView } from '../startup/RootErrorView';

/** Errors thrown while loading or drawing a route end in the same view as start-up failures. */
export function RouteErrorView() {
  return <RootErrorView error={useRouteError()} />;
}
