import { RoomScreen } from '../../../../../../rooms/screen/RoomScreen';

export default RoomScreen;
