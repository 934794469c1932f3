import { useQueryClient } from '@tanstack/react-query';
import { useCallback, useMemo } from 'react';
import { useNavigate } from 'react-router';
import { useTranslation } from '../../core/i18n/useTranslation';
import { showToast } from '../../core/ui';
import { useActiveWorkspace } from '../../workspace/ActiveWorkspaceContext';
import { useCurrentUserId } from '../../workspace/useCurrentUserId';
import { getLandingDMForAction } from './landingDm';
import {
  getDMRoute,
  openOrCreateDM,
  type OpenOrCreateDMEnvironment,
  type OpenOrCreateDMOptions,
  type OpenOrCreateDMResult,
} from './openOrCreateDM';
import type { Recipient } from './recipients';
import { useRecipientsStore } from './RecipientsProvider';

/** `openOrCreateDM`'s environment for this window: its cache, router, user and workspace. */
export function useOpenOrCreateDMEnvironment(): OpenOrCreateDMEnvironment {
  const client = useQueryClient();
  const navigate = useNavigate();
  const { activeWorkspaceId } = useActiveWorkspace();
  const currentUserId = useCurrentUserId() ?? '';
  return useMemo(
    () => ({
      client,
      workspaceId: activeWorkspaceId,
      currentUserId,
      navigate: (path, { replace }) => void navigate(path, { replace }),
    }),
    [client, navigate, activeWorkspaceId, currentUserId],
  );
}

/** `openOrCreateDM` bound to this window. */
export function useOpenOrCreateDM(): (
  userIds: readonly string[],
  options?: OpenOrCreateDMOptions,
) => Promise<OpenOrCreateDMResult> {
  const env = useOpenOrCreateDMEnvironment();
  return useCallback((userIds, options) => openOrCreateDM(env, userIds, options), [env]);
}

/** "New DM" / "New message": an empty selection in the landing DM. */
export function useStartNewDM(): () => Promise<void> {
  const env = useOpenOrCreateDMEnvironment();
  const recipients = useRecipientsStore();
  const { t } = useTranslation('sharing');
  return useCallback(async () => {
    recipients.clear();
    try {
      const id = await getLandingDMForAction(env);
      env.navigate(getDMRoute(id), { replace: false });
    } catch (error) {
      console.error('Failed to create landing DM:', error);
      showToast({ type: 'error', title: t('dm.createFailed'), message: t('dm.tryAgain') });
    }
  }, [env, recipients, t]);
}

/** A person as people search and profile cards have them. */
export interface DMPerson {
  id: string;
  name?: string | null;
  email?: string | null;
  handle?: string | null;
  picture?: string | null;
}

/** Opens the DM with one person (a new history entry), or the landing DM with them chosen. */
export function useOpenDMFromPerson(): (person: DMPerson) => Promise<void> {
  const env = useOpenOrCreateDMEnvironment();
  const recipients = useRecipientsStore();
  const { t } = useTranslation('sharing');
  return useCallback(
    async (person) => {
      const recipient: Recipient = {
        id: person.id,
        name: person.name || person.email || person.handle || '',
        email: person.email ?? '',
        picture: person.picture ?? null,
        handle: person.handle ?? null,
        role: '',
        status: '',
        joinedAt: null,
      };
      try {
        await openOrCreateDM(env, [person.id], {
          navigation: 'push',
          beforeLeaveToLandingDM: () => {
            recipients.setPreserve(true);
            recipients.setSelected([recipient]);
          },
        });
      } catch (error) {
        console.error('Failed to open DM from people search:', error);
        showToast({ type: 'error', title: t('dm.error'), message: t('dm.openFailed') });
      }
    },
    [env, recipients, t],
  );
}
