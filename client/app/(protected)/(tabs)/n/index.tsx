import { ActivitiesScreen } from '../../../../notifications/ActivitiesScreen';

export default ActivitiesScreen;
