import { MoreItemsList } from '../../../../core/navigation/NavigationBar';

/** The sections that do not fit the small navigation bar. */
export default function MoreScreen() {
  return (
    <div data-testid="more-screen" style={{ flex: 1, overflow: 'auto' }}>
      <MoreItemsList />
    </div>
  );
}
