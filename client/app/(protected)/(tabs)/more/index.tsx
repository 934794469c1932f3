import { useTranslation } from '../../../../core/i18n/useTranslation';
import { MoreItemsList } from '../../../../core/navigation/NavigationBar';
import { Screen } from '../../../../core/ui/Screen';

/** The sections that do not fit the small navigation bar. */
export default function MoreScreen() {
  const { t } = useTranslation('app');
  return (
    <Screen testId="more-screen" title={t('navigation.more', 'More')}>
      <MoreItemsList />
    </Screen>
  );
}
