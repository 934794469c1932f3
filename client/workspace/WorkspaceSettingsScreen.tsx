import { useTranslation } from '../core/i18n/useTranslation';
import { CenteredArt, CenteredText, CenteredView } from '../core/ui/CenteredView';
import { ValueField } from '../core/ui/Field';
import { Muted, Section } from '../core/ui/Screen';
import { Spinner } from '../core/ui/Spinner';
import { useActiveWorkspace } from './ActiveWorkspaceContext';
import { AutoAdmissionSetting } from './AutoAdmissionSetting';
import { SettingsScreen } from './SettingsScreen';
import { isPersonalWorkspace } from './workspaceRecords';
import { WorkspaceNameField } from './WorkspaceNameField';
import { WorkspaceSwitcher } from './WorkspaceSwitcher';
import { isWorkspaceAdminOrAbove, parseWorkspaceRole } from './workspaceRoles';

/** The active workspace's name, domain binding, type and the user's role there. */
export function WorkspaceSettingsScreen() {
  const { t } = useTranslation('workspaceSettings');
  const { isLoading, activeWorkspace, currentRole } = useActiveWorkspace();

  if (isLoading) {
    return (
      <CenteredView testId="workspace-settings-loading">
        <Spinner size="large" />
      </CenteredView>
    );
  }
  if (!activeWorkspace) {
    return (
      <CenteredView testId="workspace-not-found">
        <CenteredArt icon="space" />
        <h1>{t('notFound.title')}</h1>
        <CenteredText>{t('notFound.message')}</CenteredText>
      </CenteredView>
    );
  }
  const canEdit = isWorkspaceAdminOrAbove(currentRole);
  const role = parseWorkspaceRole(currentRole);
  return (
    <SettingsScreen testId="workspace-settings-screen" title={t('title')} backLabel={t('back')}>
      <Section>
        {/* Keyed so the field starts again from the stored name when the workspace changes. */}
        <WorkspaceNameField
          key={activeWorkspace.id}
          workspace={activeWorkspace}
          canEdit={canEdit}
        />
        <ValueField label={t('subdomain')}>
          <span data-testid="workspace-subdomain">
            {typeof activeWorkspace.subdomain === 'string' && activeWorkspace.subdomain
              ? activeWorkspace.subdomain
              : t('notSet')}
          </span>
        </ValueField>
        <ValueField label={t('type')}>
          {isPersonalWorkspace(activeWorkspace) ? t('personal') : t('team')}
        </ValueField>
        <ValueField label={t('role')}>
          <span data-testid="workspace-role">
            {role ? t(`members:roles.${role}`) : String(currentRole ?? '')}
          </span>
        </ValueField>
      </Section>
      <AutoAdmissionSetting workspace={activeWorkspace} canEdit={canEdit} />
      {!canEdit && <Muted testId="admins-only">{t('adminsOnly')}</Muted>}
      {/* The small layout has no account menu; its people switch workspaces here. */}
      <Section>
        <WorkspaceSwitcher />
      </Section>
    </SettingsScreen>
  );
}
