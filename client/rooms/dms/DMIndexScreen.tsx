import { useTranslation } from '../../core/i18n/useTranslation';
import { Button, CenteredActions, CenteredArt, CenteredText, CenteredView } from '../../core/ui';
import { DmList } from '../sidebar/DmList';
import { useStartNewDM } from './useDMActions';
import styles from './DMIndexScreen.module.css';

/** "New message": opens the landing DM to choose recipients and write. */
function NewMessageButton({ className }: { className?: string }) {
  const { t } = useTranslation('sharing');
  const startNewDM = useStartNewDM();
  return (
    <Button
      variant="primary"
      icon="plus"
      className={className}
      data-testid="new-dm"
      onClick={() => void startNewDM()}
    >
      {t('dm.newMessage')}
    </Button>
  );
}

/** The DMs tab with no DM open: a way to start one. */
export function DMIndexScreen() {
  const { t } = useTranslation('sharing');
  return (
    <CenteredView testId="dms-index">
      <CenteredArt icon="message-dots-circle" />
      <h1>{t('dm.indexTitle')}</h1>
      <CenteredText>{t('dm.indexHint')}</CenteredText>
      <CenteredActions>
        <NewMessageButton />
      </CenteredActions>
    </CenteredView>
  );
}

/**
 * Small screens: the DM list fills the tab, so "New message" floats over its lower corner where
 * the thumb reaches it.
 */
export function SmallDMIndexScreen() {
  return (
    <div className={styles.small} data-testid="dms-index">
      <DmList />
      <NewMessageButton className={styles.floating} />
    </div>
  );
}
