import { useTranslation } from '../../core/i18n/useTranslation';
import { AccountMenuEntries } from '../../core/session/AccountMenuEntries';
import { Screen } from '../../core/ui/Screen';

export default function ProfileScreen() {
  const { t } = useTranslation('profile');
  return (
    <Screen testId="profile-screen" title={t('title', 'Profiles')} landmark>
      <AccountMenuEntries />
    </Screen>
  );
}
