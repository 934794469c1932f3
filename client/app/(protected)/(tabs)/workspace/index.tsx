import { RedirectTo } from '../../../../core/navigation/RedirectTo';

// The old workspace paths live on under settings; links to them keep working.
export default function WorkspaceIndexScreen() {
  return <RedirectTo path="/settings/people" keepQuery />;
}
