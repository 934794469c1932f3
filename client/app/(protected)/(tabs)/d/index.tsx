import { DMIndexScreen } from '../../../../rooms/dms/DMIndexScreen';

export default DMIndexScreen;
