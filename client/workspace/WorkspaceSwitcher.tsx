import { useTranslation } from '../core/i18n/useTranslation';
import { useActiveWorkspace } from './ActiveWorkspaceContext';

/** The user's workspaces, the active one marked; choosing another switches and goes home. */
export function WorkspaceSwitcher({ onSwitched }: { onSwitched?: () => void }) {
  const { t } = useTranslation('workspaces');
  const { workspaces, activeWorkspaceId, switchWorkspace, isSwitchingWorkspace } =
    useActiveWorkspace();
  if (!workspaces || workspaces.length === 0) return null;
  return (
    <div data-testid="workspace-switcher" style={{ display: 'flex', flexDirection: 'column' }}>
      <span style={{ fontSize: 12, opacity: 0.7, padding: '4px 8px' }}>
        {isSwitchingWorkspace ? t('switcher.switching') : t('switcher.title')}
      </span>
      {workspaces.map((workspace) => {
        const active = workspace.id === activeWorkspaceId;
        return (
          <button
            key={workspace.id}
            type="button"
            data-testid="workspace-option"
            data-workspace-id={workspace.id}
            aria-current={active || undefined}
            disabled={isSwitchingWorkspace}
            onClick={() => {
              if (active) return;
              void switchWorkspace(workspace.id, true).then(onSwitched);
            }}
            style={{
              display: 'flex',
              justifyContent: 'space-between',
              gap: 8,
              padding: '6px 8px',
              border: 'none',
              borderRadius: 6,
              textAlign: 'left',
              color: 'inherit',
              background: active ? 'rgba(80, 130, 255, 0.15)' : 'transparent',
              fontWeight: active ? 600 : 400,
              cursor: active ? 'default' : 'pointer',
            }}
          >
            <span>{workspace.name}</span>
            {workspace.isBlocked && (
              <span style={{ fontSize: 11, color: '#d64545' }}>{t('switcher.blocked')}</span>
            )}
          </button>
        );
      })}
    </div>
  );
}
