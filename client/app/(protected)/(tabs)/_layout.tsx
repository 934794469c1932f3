import { Outlet } from 'react-router';

/** The section screens; the navigation bar between them arrives with the sections themselves. */
export default function TabsLayout() {
  return (
    <div data-testid="sections" style={{ flex: 1, display: 'flex', minHeight: 0 }}>
      <Outlet />
    </div>
  );
}
