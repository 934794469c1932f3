import { Outlet } from 'react-router';

export default function MoreSectionLayout() {
  return <Outlet />;
}
