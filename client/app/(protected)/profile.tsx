import { useTranslation } from '../../core/i18n/useTranslation';
import { AccountMenuEntries } from '../../core/session/AccountMenuEntries';

export default function ProfileScreen() {
  const { t } = useTranslation('profile');
  return (
    <main
      data-testid="profile-screen"
      style={{
        flex: 1,
        display: 'flex',
        justifyContent: 'center',
        padding: 24,
        color: 'CanvasText',
        fontFamily: 'Inter, system-ui, sans-serif',
      }}
    >
      <div
        style={{ width: '100%', maxWidth: 480, display: 'flex', flexDirection: 'column', gap: 16 }}
      >
        <h1 style={{ fontSize: 22, margin: 0 }}>{t('title', 'Profiles')}</h1>
        <AccountMenuEntries />
      </div>
    </main>
  );
}
