import { Outlet } from 'react-router';

export default function DSectionLayout() {
  return <Outlet />;
}
