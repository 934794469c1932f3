import { useTranslation } from '../../core/i18n/useTranslation';
import { Button, CenteredActions, CenteredArt, CenteredText, CenteredView } from '../../core/ui';
import { useStartNewDM } from './useDMActions';

/** The DMs tab with no DM open: a way to start one. */
export function DMIndexScreen() {
  const { t } = useTranslation('sharing');
  const startNewDM = useStartNewDM();
  return (
    <CenteredView testId="dms-index">
      <CenteredArt icon="message-dots-circle" />
      <h1>{t('dm.indexTitle')}</h1>
      <CenteredText>{t('dm.indexHint')}</CenteredText>
      <CenteredActions>
        <Button
          variant="primary"
          icon="plus"
          data-testid="new-dm"
          onClick={() => void startNewDM()}
        >
          {t('dm.newMessage')}
        </Button>
      </CenteredActions>
    </CenteredView>
  );
}
