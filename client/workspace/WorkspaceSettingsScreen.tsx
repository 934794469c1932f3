import { useTranslation } from '../core/i18n/useTranslation';
import { CenteredView } from '../core/ui/CenteredView';
import { Spinner } from '../core/ui/Spinner';
import { useActiveWorkspace } from './ActiveWorkspaceContext';
import { SettingsScreenHeader } from './SettingsScreenHeader';
import { AutoAdmissionSetting } from './AutoAdmissionSetting';
import { isPersonalWorkspace } from './workspaceRecords';
import { WorkspaceNameField } from './WorkspaceNameField';
import { WorkspaceSwitcher } from './WorkspaceSwitcher';
import { SETTINGS_CAPTION_STYLE as caption, SETTINGS_ROW_STYLE as row } from './settingsStyles';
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
        <h1 style={{ fontSize: 20, margin: 0 }}>{t('notFound.title')}</h1>
        <p style={{ margin: 0 }}>{t('notFound.message')}</p>
      </CenteredView>
    );
  }
  const canEdit = isWorkspaceAdminOrAbove(currentRole);
  const role = parseWorkspaceRole(currentRole);
  return (
    <main
      data-testid="workspace-settings-screen"
      style={{
        flex: 1,
        display: 'flex',
        flexDirection: 'column',
        gap: 16,
        padding: 16,
        maxWidth: 560,
        color: 'CanvasText',
        fontFamily: 'Inter, system-ui, sans-serif',
      }}
    >
      <SettingsScreenHeader title={t('title')} backLabel={t('back')} />
      {/* Keyed so the field starts again from the stored name when the workspace changes. */}
      <WorkspaceNameField key={activeWorkspace.id} workspace={activeWorkspace} canEdit={canEdit} />
      <div style={row}>
        <span style={caption}>{t('subdomain')}</span>
        <span data-testid="workspace-subdomain">
          {typeof activeWorkspace.subdomain === 'string' && activeWorkspace.subdomain
            ? activeWorkspace.subdomain
            : t('notSet')}
        </span>
      </div>
      <div style={row}>
        <span style={caption}>{t('type')}</span>
        <span>{isPersonalWorkspace(activeWorkspace) ? t('personal') : t('team')}</span>
      </div>
      <div style={row}>
        <span style={caption}>{t('role')}</span>
        <span data-testid="workspace-role">
          {role ? t(`members:roles.${role}`) : String(currentRole ?? '')}
        </span>
      </div>
      <AutoAdmissionSetting workspace={activeWorkspace} canEdit={canEdit} />
      {!canEdit && (
        <p data-testid="admins-only" style={{ margin: 0, opacity: 0.8 }}>
          {t('adminsOnly')}
        </p>
      )}
      {/* The small layout has no account menu; its people switch workspaces here. */}
      <WorkspaceSwitcher />
    </main>
  );
}
