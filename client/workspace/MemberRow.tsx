import { memo } from 'react';
import { useTranslation } from '../core/i18n/useTranslation';
import { Avatar } from '../core/ui/Avatar';
import { Badge } from '../core/ui/Badge';
import { IconButton } from '../core/ui/IconButton';
import { Menu, MenuItem } from '../core/ui/Menu';
import { roleChipKey, type MemberMenuItem } from './memberRules';
import styles from './MemberRow.module.css';
import type { WorkspaceMember } from './workspaceRecords';

// Actions that cut someone off are drawn as dangerous.
const DANGER: ReadonlySet<MemberMenuItem['key']> = new Set([
  'remove',
  'deactivate',
  'leave',
  'block',
]);

interface MemberRowProps {
  member: WorkspaceMember;
  isSelf: boolean;
  showRole: boolean;
  menu: readonly MemberMenuItem[];
  onAction: (member: WorkspaceMember, item: MemberMenuItem['key']) => void;
}

const sameMenu = (a: readonly MemberMenuItem[], b: readonly MemberMenuItem[]) =>
  a.length === b.length && a.every((item, i) => item.key === b[i]!.key);

/**
 * One person of the list. Long lists redraw on every page and every fetch state, so a row redraws
 * only when what it shows changed (its menu is rebuilt per page but rarely differs).
 */
export const MemberRow = memo(
  MemberRowView,
  (a, b) =>
    a.member === b.member &&
    a.isSelf === b.isSelf &&
    a.showRole === b.showRole &&
    a.onAction === b.onAction &&
    sameMenu(a.menu, b.menu),
);

function MemberRowView({ member, isSelf, showRole, menu, onAction }: MemberRowProps) {
  const { t } = useTranslation('members');
  return (
    <div
      data-testid="member-row"
      data-member-email={member.email}
      data-self={isSelf || undefined}
      className={`${styles.row} ${isSelf ? styles.self : ''}`}
    >
      <Avatar name={member.name} email={member.email} picture={member.picture} />
      <div className={styles.text}>
        <span className={styles.nameLine}>
          <span className={styles.name}>{member.name}</span>
          {isSelf && <span className={styles.you}>({t('you')})</span>}
          {showRole && (
            <Badge testId="role-chip" tone="accent">
              {t(`roles.${roleChipKey(member)}`)}
            </Badge>
          )}
          {member.isBlocked && (
            <Badge testId="blocked-chip" tone="danger">
              {t('blocked')}
            </Badge>
          )}
        </span>
        <span className={styles.detail}>
          {member.handle ? `@${member.handle} · ` : ''}
          {member.email}
        </span>
      </div>
      {menu.length > 0 && (
        <Menu
          align="end"
          trigger={
            <IconButton
              data-testid="member-menu-button"
              icon="more"
              label={t('menu.open', { name: member.name })}
              tooltip={false}
            />
          }
        >
          {menu.map((item) => (
            <MenuItem
              key={item.key}
              testId={`member-action-${item.key}`}
              disabled={'disabled' in item}
              tone={DANGER.has(item.key) ? 'danger' : 'default'}
              onSelect={() => onAction(member, item.key)}
            >
              {t(`menu.${item.key}`)}
            </MenuItem>
          ))}
        </Menu>
      )}
    </div>
  );
}
