import { Outlet } from 'react-router';

export default function NSectionLayout() {
  return <Outlet />;
}
