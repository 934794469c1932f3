import { WorkspaceSettingsScreen } from '../../../../workspace/WorkspaceSettingsScreen';

export default function WorkspaceSettingsRoute() {
  return <WorkspaceSettingsScreen />;
}
