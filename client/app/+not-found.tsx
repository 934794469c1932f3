import { useNavigate } from 'react-router';
import { useTranslation } from '../core/i18n/useTranslation';
import { Button } from '../core/ui/Button';
import { CenteredActions, CenteredArt, CenteredView } from '../core/ui/CenteredView';

export default function NotFoundScreen() {
  const navigate = useNavigate();
  const { t } = useTranslation('app');
  return (
    <CenteredView testId="not-found-screen" landmark>
      <CenteredArt icon="search" />
      <h1>{t('notFound.message', "This screen doesn't exist.")}</h1>
      <CenteredActions>
        <Button variant="primary" onClick={() => void navigate('/', { replace: true })}>
          {t('notFound.returnToHome', 'Return to home')}
        </Button>
      </CenteredActions>
    </CenteredView>
  );
}
