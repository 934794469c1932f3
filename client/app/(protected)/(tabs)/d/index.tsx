import { useIsSmallScreen } from '../../../../core/navigation/screenSize';
import { DMIndexScreen } from '../../../../rooms/dms/DMIndexScreen';
import { DmList } from '../../../../rooms/sidebar/DmList';

/** Small screens show the DM list here; wider ones keep it in the side panel and offer a new DM. */
export default function DirectMessagesScreen() {
  const small = useIsSmallScreen();
  return small ? <DmList /> : <DMIndexScreen />;
}
