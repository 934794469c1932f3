import { queryOptions, useQuery, useQueryClient } from '@tanstack/react-query';
import { useCallback, useState } from 'react';
import { useNavigate } from 'react-router';
import { ComposerArea } from '../../conversations/ComposerArea';
import { useConversation } from '../../conversations/view/useConversation';
import { EFeatureFlag } from '../../core/flags/featureFlags';
import { useFeatureFlags } from '../../core/flags/useFeatureFlags';
import { generateTimestamp } from '../../core/i18n/dateFormatting';
import { useTranslation } from '../../core/i18n/useTranslation';
import { getRoomPath } from '../../core/navigation/routeBuilders';
import { ERoomTab } from '../../core/navigation/routes';
import { useIsSmallScreen } from '../../core/navigation/screenSize';
import { DraftsStore } from '../../core/stores/namedStores';
import {
  Button,
  CenteredActions,
  CenteredText,
  CenteredView,
  Icon,
  Spinner,
  type IconName,
} from '../../core/ui';
import { useActiveWorkspace } from '../../workspace/ActiveWorkspaceContext';
import { RoomQueryKeys } from '../roomQueryKeys';
import type { ChannelsLayout, Room } from '../roomRecords';
import { upsertLandingThread } from '../roomsApi';
import {
  clearMainDraft,
  clearUsedLandingThread,
  fetchLandingThread,
  isLandingThreadUsed,
  markLandingThreadAsUsed,
  startedThreadMeta,
  withStartedThread,
} from './landingThread';
import styles from './LandingThreadScreen.module.css';

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/** The landing thread of a workspace: asked again whenever a screen that needs it is shown. */
export function landingThreadQuery(workspaceId: string | null | undefined) {
  return queryOptions({
    queryKey: RoomQueryKeys.landingThread(workspaceId),
    queryFn: async () => ({
      channelId: await fetchLandingThread({
        upsert: upsertLandingThread,
        isUsed: isLandingThreadUsed,
        clearUsed: clearUsedLandingThread,
        sleep,
      }),
    }),
    enabled: !!workspaceId,
    staleTime: Infinity,
    refetchOnMount: 'always',
  });
}

interface Hint {
  id: string;
  icon: IconName;
  /** Shown only with connectors on. */
  connectors?: boolean;
}

const HINTS: readonly Hint[] = [
  { id: 'analyze', icon: 'document' },
  { id: 'image', icon: 'image' },
  { id: 'web', icon: 'website' },
  { id: 'plan', icon: 'integration', connectors: true },
];

function PromptHints({ onChoose }: { onChoose(prompt: string): void }) {
  const { t } = useTranslation('app');
  const flags = useFeatureFlags();
  const connectors = flags.isEnabled(EFeatureFlag.EnableConnectors);
  return (
    <div className={styles.hints} role="group" aria-label={t('home.hintsLabel')}>
      {HINTS.filter((hint) => !hint.connectors || connectors).map((hint) => (
        <button
          key={hint.id}
          type="button"
          className={styles.hint}
          data-testid={`landing-hint-${hint.id}`}
          onClick={() => onChoose(t(`home.hints.${hint.id}.prompt`))}
        >
          <Icon name={hint.icon} />
          {t(`home.hints.${hint.id}.label`)}
        </button>
      ))}
    </div>
  );
}

function LandingThreadHome({ roomId, workspaceId }: { roomId: string; workspaceId: string }) {
  const { t } = useTranslation('app');
  const client = useQueryClient();
  const navigate = useNavigate();
  const small = useIsSmallScreen();
  const conversation = useConversation({ roomId, repliesEnabled: false, isDm: false });
  const [fill, setFill] = useState<{ text: string; seq: number }>();

  // The first message turns the landing thread into a thread of the user's own: the lists show
  // it at once under its new name, and the next visit home gets a fresh landing thread.
  const onSent = useCallback(() => {
    markLandingThreadAsUsed(roomId);
    clearMainDraft(DraftsStore, roomId);
    const meta = startedThreadMeta(
      roomId,
      client.getQueryData<Room>(RoomQueryKeys.roomMeta(roomId)),
      generateTimestamp(),
    );
    client.setQueryData(RoomQueryKeys.roomMeta(roomId), meta);
    client.setQueryData<ChannelsLayout>(RoomQueryKeys.channelsLayout(workspaceId), (layout) =>
      layout ? withStartedThread(layout, meta) : layout,
    );
    void client.invalidateQueries({ queryKey: RoomQueryKeys.landingThread(workspaceId) });
    navigate(getRoomPath(roomId, ERoomTab.Threads));
  }, [client, navigate, roomId, workspaceId]);

  const hints = (
    <PromptHints onChoose={(text) => setFill((was) => ({ text, seq: (was?.seq ?? 0) + 1 }))} />
  );
  return (
    <div className={styles.home} data-testid="landing-thread" data-room-id={roomId}>
      <h1 className={styles.greeting}>{t('home.greeting')}</h1>
      {small && hints}
      <div className={styles.box}>
        <ComposerArea
          key={roomId}
          conversation={conversation}
          placeholder={t('composer:placeholders.landing')}
          showMentionActions={false}
          fill={fill}
          onSent={onSent}
        />
      </div>
      {!small && hints}
    </div>
  );
}

/**
 * The home screen: the greeting, the message box of the user's landing thread and prompt
 * suggestions. Writing there starts a new thread.
 */
export function LandingThreadScreen() {
  const { t } = useTranslation('app');
  const { activeWorkspaceId } = useActiveWorkspace();
  const landing = useQuery(landingThreadQuery(activeWorkspaceId));
  if (landing.data && activeWorkspaceId) {
    return <LandingThreadHome roomId={landing.data.channelId} workspaceId={activeWorkspaceId} />;
  }
  if (landing.isError) {
    return (
      <CenteredView testId="landing-thread-error" role="alert">
        <CenteredText>{t('home.loadFailed')}</CenteredText>
        <CenteredActions>
          <Button onClick={() => void landing.refetch()}>{t('home.retry')}</Button>
        </CenteredActions>
      </CenteredView>
    );
  }
  return (
    <CenteredView testId="landing-thread-loading">
      <Spinner />
    </CenteredView>
  );
}
