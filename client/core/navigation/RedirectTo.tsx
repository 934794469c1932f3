import { Navigate, useLocation } from 'react-router';

/** Replaces the current route with `path`, optionally carrying the current query over. */
export function RedirectTo({ path, keepQuery = false }: { path: string; keepQuery?: boolean }) {
  const { search } = useLocation();
  return <Navigate to={keepQuery ? path + search : path} replace />;
}
