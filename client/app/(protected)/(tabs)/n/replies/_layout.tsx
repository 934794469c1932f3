import { Outlet } from 'react-router';

export default function NRepliesSectionLayout() {
  return <Outlet />;
}
