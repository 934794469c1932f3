import { Outlet } from 'react-router';
import { SettingsFrame } from '../../../../core/navigation/SettingsList';

export default function SettingsSectionLayout() {
  return (
    <SettingsFrame>
      <Outlet />
    </SettingsFrame>
  );
}
