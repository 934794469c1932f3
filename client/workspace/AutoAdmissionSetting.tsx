import { useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from '../core/i18n/useTranslation';
import { Choice } from '../core/ui/Field';
import { showToast } from '../core/ui/toastStore';
import { useActiveWorkspace } from './ActiveWorkspaceContext';
import { errorText } from './errorText';
import { workspaceDomainInfoKey } from './userQueryKeys';
import { useWorkspaceDomainInfo } from './useWorkspaceDomainInfo';
import { updateWorkspace } from './workspaceApi';
import type { Workspace } from './workspaceRecords';

/** Binding the workspace to the e-mail domain its admin signed in with, so colleagues join. */
export function AutoAdmissionSetting({
  workspace,
  canEdit,
}: {
  workspace: Workspace;
  canEdit: boolean;
}) {
  const { t } = useTranslation('workspaceSettings');
  const client = useQueryClient();
  const { listKey } = useActiveWorkspace();
  const info = useWorkspaceDomainInfo(workspace.id);
  const [busy, setBusy] = useState(false);
  const inferredDomain = info.data?.inferredDomain;
  if (!inferredDomain) return null;
  const enabled = info.data?.autoAdmissionEnabled === true;

  const toggle = async () => {
    setBusy(true);
    const enable = !enabled;
    try {
      await updateWorkspace(
        workspace.id,
        enable
          ? {
              subdomain: inferredDomain,
              wsSettings: { autoAdmission: { enabled: true, domain: inferredDomain } },
            }
          : { subdomain: null, wsSettings: { autoAdmission: { enabled: false, domain: null } } },
      );
      await client.refetchQueries({ queryKey: workspaceDomainInfoKey(workspace.id) });
      // The subdomain shown above comes with the workspace list.
      void client.invalidateQueries({ queryKey: listKey });
      showToast({
        type: 'success',
        title: enable
          ? t('autoAdmission.enabled', { inferredDomain })
          : t('autoAdmission.disabled'),
      });
    } catch (failure) {
      showToast({ type: 'error', title: errorText(failure, t('autoAdmission.failed')) });
    } finally {
      setBusy(false);
    }
  };

  return (
    <div data-testid="auto-admission">
      <Choice
        type="checkbox"
        checked={enabled}
        disabled={!canEdit || busy}
        onChange={() => void toggle()}
        title={t('autoAdmission.title', { inferredDomain })}
        description={t('autoAdmission.description')}
      />
    </div>
  );
}
