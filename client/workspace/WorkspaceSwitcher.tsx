import { useId } from 'react';
import { useTranslation } from '../core/i18n/useTranslation';
import { initialsOf } from '../core/ui/Avatar';
import { Badge } from '../core/ui/Badge';
import { Icon } from '../core/ui/icons';
import { ListButton } from '../core/ui/ListButton';
import { useActiveWorkspace } from './ActiveWorkspaceContext';
import styles from './WorkspaceSwitcher.module.css';

/** The user's workspaces, the active one marked; choosing another switches and goes home. */
export function WorkspaceSwitcher({ onSwitched }: { onSwitched?: () => void }) {
  const { t } = useTranslation('workspaces');
  const headingId = useId();
  const { workspaces, activeWorkspaceId, switchWorkspace, isSwitchingWorkspace } =
    useActiveWorkspace();
  if (!workspaces || workspaces.length === 0) return null;
  return (
    <div
      data-testid="workspace-switcher"
      role="group"
      aria-labelledby={headingId}
      className={styles.switcher}
    >
      <span id={headingId} className={styles.heading}>
        {isSwitchingWorkspace ? t('switcher.switching') : t('switcher.title')}
      </span>
      {workspaces.map((workspace) => {
        const active = workspace.id === activeWorkspaceId;
        return (
          <ListButton
            key={workspace.id}
            data-testid="workspace-option"
            data-workspace-id={workspace.id}
            current={active}
            disabled={isSwitchingWorkspace}
            // Drawn from an attribute so the row's text stays the workspace's name alone.
            leading={
              <span
                className={styles.mark}
                data-initial={initialsOf(workspace.name).slice(0, 1)}
                aria-hidden
              />
            }
            title={workspace.name}
            trailing={
              workspace.isBlocked ? (
                <Badge tone="danger">{t('switcher.blocked')}</Badge>
              ) : active ? (
                <Icon name="check" />
              ) : undefined
            }
            onClick={() => {
              if (active) return;
              void switchWorkspace(workspace.id, true).then(onSwitched);
            }}
          />
        );
      })}
    </div>
  );
}
