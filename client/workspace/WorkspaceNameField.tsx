import { useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { isMobile } from '../core/env/platform';
import { useTranslation } from '../core/i18n/useTranslation';
import { Button } from '../core/ui/Button';
import { Field, InlineControls, TextInput } from '../core/ui/Field';
import { showToast } from '../core/ui/toastStore';
import { useActiveWorkspace } from './ActiveWorkspaceContext';
import { errorText } from './errorText';
import { updateWorkspaceOptimistically } from './updateWorkspace';
import type { Workspace } from './workspaceRecords';

export const MAX_WORKSPACE_NAME_LENGTH = 255;

/** The workspace's name, editable by owners and admins; the list shows a new name at once. */
export function WorkspaceNameField({
  workspace,
  canEdit,
}: {
  workspace: Workspace;
  canEdit: boolean;
}) {
  const { t } = useTranslation('workspaceSettings');
  const client = useQueryClient();
  const { listKey } = useActiveWorkspace();
  const [name, setName] = useState(workspace.name);
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const trimmed = name.trim();

  const save = async () => {
    if (!trimmed) {
      setError(t('nameRequired'));
      return;
    }
    setSaving(true);
    setError(null);
    try {
      await updateWorkspaceOptimistically(client, listKey, workspace.id, { name: trimmed });
      if (!isMobile()) showToast({ type: 'success', title: t('nameUpdated') });
    } catch (failure) {
      setError(errorText(failure, t('nameFailed')));
    } finally {
      setSaving(false);
    }
  };

  return (
    <form
      onSubmit={(event) => {
        event.preventDefault();
        void save();
      }}
    >
      <Field label={t('name')} error={error}>
        {(control) => (
          <InlineControls>
            <TextInput
              {...control}
              data-testid="workspace-name"
              value={name}
              maxLength={MAX_WORKSPACE_NAME_LENGTH}
              readOnly={!canEdit}
              onChange={(event) => {
                setName(event.target.value);
                setError(event.target.value.trim() ? null : t('nameRequired'));
              }}
            />
            {canEdit && (
              <Button
                type="submit"
                variant="primary"
                data-testid="workspace-name-save"
                disabled={saving || trimmed === workspace.name}
              >
                {t('save')}
              </Button>
            )}
          </InlineControls>
        )}
      </Field>
    </form>
  );
}
