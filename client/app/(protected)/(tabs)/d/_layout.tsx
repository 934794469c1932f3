import { Outlet } from 'react-router';
import { RoomViewProvider } from '../../../../rooms/screen/RoomViewProvider';

/** The area's room view state and dialogs live as long as the area is shown. */
export default function DSectionLayout() {
  return (
    <RoomViewProvider>
      <Outlet />
    </RoomViewProvider>
  );
}
