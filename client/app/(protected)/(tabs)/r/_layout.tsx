import { Outlet } from 'react-router';

export default function RSectionLayout() {
  return <Outlet />;
}
