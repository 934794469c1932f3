import { useQueryClient } from '@tanstack/react-query';
import { useCallback } from 'react';
import { useTranslation } from '../core/i18n/useTranslation';
import { showToast } from '../core/ui/toastStore';
import { useActiveWorkspace } from './ActiveWorkspaceContext';
import { errorText } from './errorText';
import { UserQueryKeys } from './userQueryKeys';
import {
  blockUser,
  deactivateWorkspaceMember,
  unblockUser,
  updateWorkspaceMembership,
} from './workspaceApi';
import type { WorkspaceMember } from './workspaceRecords';

/**
 * Administration of single members of the active workspace. Each resolves true on success; the
 * user hears of a failure through a toast and the cached lists stay as they were.
 */
export function useMemberActions() {
  const { t } = useTranslation('members');
  const client = useQueryClient();
  const { activeWorkspaceId, listKey } = useActiveWorkspace();

  const refreshSearches = useCallback(
    () =>
      client.invalidateQueries({ queryKey: UserQueryKeys.searchWorkspaceBase(activeWorkspaceId) }),
    [client, activeWorkspaceId],
  );

  const setBlocked = useCallback(
    async (member: WorkspaceMember, blocked: boolean): Promise<boolean> => {
      if (!activeWorkspaceId) return false;
      try {
        await (blocked ? blockUser : unblockUser)(activeWorkspaceId, member.id);
      } catch (error) {
        const fallback = blocked ? t('block.blockFailed') : t('block.unblockFailed');
        showToast({ type: 'error', title: errorText(error, fallback) });
        return false;
      }
      void client.invalidateQueries({ queryKey: listKey });
      void refreshSearches();
      showToast({ type: 'success', title: blocked ? t('block.blocked') : t('block.unblocked') });
      return true;
    },
    [activeWorkspaceId, client, listKey, refreshSearches, t],
  );

  const deactivate = useCallback(
    async (member: WorkspaceMember): Promise<boolean> => {
      if (!activeWorkspaceId) return false;
      try {
        await deactivateWorkspaceMember(activeWorkspaceId, member.id);
      } catch (error) {
        showToast({ type: 'error', title: errorText(error, t('remove.failed')) });
        return false;
      }
      showToast({ type: 'success', title: t('remove.success', { name: member.name }) });
      void refreshSearches();
      return true;
    },
    [activeWorkspaceId, refreshSearches, t],
  );

  const updateMembership = useCallback(
    async (member: WorkspaceMember, role: string, visibility: string): Promise<boolean> => {
      if (!activeWorkspaceId) return false;
      try {
        await updateWorkspaceMembership(activeWorkspaceId, member.id, { role, visibility });
      } catch (error) {
        showToast({ type: 'error', title: t('manage.failed'), message: errorText(error, '') });
        return false;
      }
      showToast({ type: 'success', title: t('manage.success', { name: member.name }) });
      void refreshSearches();
      return true;
    },
    [activeWorkspaceId, refreshSearches, t],
  );

  return { setBlocked, deactivate, updateMembership };
}
