import { PendingScreen } from '../../../../core/ui/PendingScreen';

export default function WorkspaceSettingsScreen() {
  return <PendingScreen title="Workspace" />;
}
