import { useIsSmallScreen } from '../../../../core/navigation/screenSize';
import { DMIndexScreen, SmallDMIndexScreen } from '../../../../rooms/dms/DMIndexScreen';

/** Small screens show the DM list here; wider ones keep it in the side panel and offer a new DM. */
export default function DirectMessagesScreen() {
  const small = useIsSmallScreen();
  return small ? <SmallDMIndexScreen /> : <DMIndexScreen />;
}
