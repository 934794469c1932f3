import { useEffect, useRef, useState } from 'react';
import { useTranslation } from '../core/i18n/useTranslation';
import { roleChipKey, type MemberMenuItem } from './memberRules';
import type { WorkspaceMember } from './workspaceRecords';

function Avatar({ member }: { member: WorkspaceMember }) {
  const size = 36;
  if (member.picture) {
    return (
      <img
        src={member.picture}
        alt=""
        width={size}
        height={size}
        style={{ borderRadius: '50%', flexShrink: 0 }}
      />
    );
  }
  return (
    <span
      aria-hidden
      style={{
        width: size,
        height: size,
        borderRadius: '50%',
        flexShrink: 0,
        display: 'inline-flex',
        alignItems: 'center',
        justifyContent: 'center',
        background: 'rgba(128, 128, 128, 0.3)',
      }}
    >
      {(member.name || member.email || '?').slice(0, 1).toUpperCase()}
    </span>
  );
}

export function MemberRow({
  member,
  isSelf,
  showRole,
  menu,
  onAction,
}: {
  member: WorkspaceMember;
  isSelf: boolean;
  showRole: boolean;
  menu: MemberMenuItem[];
  onAction: (item: MemberMenuItem['key']) => void;
}) {
  const { t } = useTranslation('members');
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return;
    const onPointerDown = (event: PointerEvent) => {
      if (root.current && !root.current.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener('pointerdown', onPointerDown);
    return () => document.removeEventListener('pointerdown', onPointerDown);
  }, [open]);

  return (
    <div
      data-testid="member-row"
      data-member-email={member.email}
      data-self={isSelf || undefined}
      style={{
        display: 'flex',
        alignItems: 'center',
        gap: 12,
        padding: '8px 12px',
        borderRadius: 8,
        background: isSelf ? 'rgba(80, 130, 255, 0.12)' : undefined,
      }}
    >
      <Avatar member={member} />
      <div style={{ flex: 1, minWidth: 0, display: 'flex', flexDirection: 'column' }}>
        <span style={{ display: 'flex', gap: 8, alignItems: 'center', flexWrap: 'wrap' }}>
          <strong>{member.name}</strong>
          {isSelf && <span style={{ fontSize: 12, opacity: 0.7 }}>({t('you')})</span>}
          {showRole && (
            <span
              data-testid="role-chip"
              style={{
                fontSize: 11,
                padding: '1px 8px',
                borderRadius: 10,
                background: 'rgba(128, 128, 128, 0.2)',
              }}
            >
              {t(`roles.${roleChipKey(member)}`)}
            </span>
          )}
          {member.isBlocked && (
            <span data-testid="blocked-chip" style={{ fontSize: 11, color: '#d64545' }}>
              {t('blocked')}
            </span>
          )}
        </span>
        <span style={{ fontSize: 12, opacity: 0.7 }}>
          {member.handle ? `@${member.handle} · ` : ''}
          {member.email}
        </span>
      </div>
      {menu.length > 0 && (
        <div ref={root} style={{ position: 'relative' }}>
          <button
            type="button"
            data-testid="member-menu-button"
            aria-label={t('menu.open', { name: member.name })}
            aria-haspopup="menu"
            aria-expanded={open}
            onClick={() => setOpen((value) => !value)}
          >
            {'\u22ef'}
          </button>
          {open && (
            <div
              role="menu"
              style={{
                position: 'absolute',
                right: 0,
                top: '100%',
                zIndex: 30,
                minWidth: 220,
                padding: 4,
                borderRadius: 8,
                display: 'flex',
                flexDirection: 'column',
                background: 'Canvas',
                color: 'CanvasText',
                boxShadow: '0 4px 16px rgba(0, 0, 0, 0.25)',
              }}
            >
              {menu.map((item) => (
                <button
                  key={item.key}
                  type="button"
                  role="menuitem"
                  data-testid={`member-action-${item.key}`}
                  disabled={'disabled' in item}
                  onClick={() => {
                    setOpen(false);
                    onAction(item.key);
                  }}
                  style={{
                    textAlign: 'left',
                    padding: '6px 10px',
                    border: 'none',
                    background: 'transparent',
                    color: 'inherit',
                  }}
                >
                  {t(`menu.${item.key}`)}
                </button>
              ))}
            </div>
          )}
        </div>
      )}
    </div>
  );
}
