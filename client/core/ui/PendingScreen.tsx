import { CenteredArt, CenteredText, CenteredView } from './CenteredView';
import type { IconName } from './icons';

/** Stands in for a screen whose feature is not part of this build yet, and says so. */
export function PendingScreen({
  title,
  icon = 'threads',
  landmark,
}: {
  title: string;
  icon?: IconName;
  landmark?: boolean;
}) {
  return (
    <CenteredView testId="pending-screen" landmark={landmark}>
      <CenteredArt icon={icon} />
      <h1>{title}</h1>
      <CenteredText>This screen is not available in this build yet.</CenteredText>
    </CenteredView>
  );
}
