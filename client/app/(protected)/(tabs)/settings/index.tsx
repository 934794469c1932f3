import { RedirectTo } from '../../../../core/navigation/RedirectTo';

export default function SettingsIndexScreen() {
  return <RedirectTo path="/settings/account" />;
}
