import { Outlet } from 'react-router';

export default function LiveSectionLayout() {
  return <Outlet />;
}
