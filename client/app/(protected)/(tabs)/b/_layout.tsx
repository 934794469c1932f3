import { Outlet } from 'react-router';

export default function BSectionLayout() {
  return <Outlet />;
}
