import { useTranslation } from '../../../../core/i18n/useTranslation';
import { useIsSmallScreen } from '../../../../core/navigation/screenSize';
import { CenteredArt, CenteredText, CenteredView } from '../../../../core/ui/CenteredView';
import { DmList } from '../../../../rooms/sidebar/DmList';

/** Small screens show the DM list here; wider ones keep it in the side panel. */
export default function DirectMessagesScreen() {
  const { t } = useTranslation('app');
  const small = useIsSmallScreen();
  if (small) return <DmList />;
  return (
    <CenteredView testId="dms-index">
      <CenteredArt icon="message-dots-circle" />
      <CenteredText>
        {t('app:dms.startNewConversation', { defaultValue: 'Start a new conversation' })}
      </CenteredText>
    </CenteredView>
  );
}
