import { useEffect } from 'react';
import { Outlet } from 'react-router';
import { APP_NAME } from '../core/env/appManifest';
import { AppProviders } from '../core/startup/AppProviders';

export default function RootLayout() {
  useEffect(() => {
    document.title = APP_NAME;
  }, []);
  return (
    <AppProviders>
      <Outlet />
    </AppProviders>
  );
}
