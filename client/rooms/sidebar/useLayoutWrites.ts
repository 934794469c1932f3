import { useQueryClient } from '@tanstack/react-query';
import { useMemo } from 'react';
import { useTranslation } from '../../core/i18n/useTranslation';
import { showToast } from '../../core/ui/toastStore';
import { useActiveWorkspace } from '../../workspace/ActiveWorkspaceContext';
import type { LayoutWriteEnvironment } from './layoutWrites';

/** The layout writes' environment for this window: its cache, workspace and notices. */
export function useLayoutWriteEnvironment(): LayoutWriteEnvironment {
  const client = useQueryClient();
  const { activeWorkspaceId } = useActiveWorkspace();
  const { t } = useTranslation('rooms');
  return useMemo(
    () => ({
      client,
      activeWorkspaceId,
      t,
      showError: (title, message) => void showToast({ type: 'error', title, message }),
    }),
    [client, activeWorkspaceId, t],
  );
}
