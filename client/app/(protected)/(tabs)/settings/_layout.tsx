import { Outlet } from 'react-router';

export default function SettingsSectionLayout() {
  return <Outlet />;
}
