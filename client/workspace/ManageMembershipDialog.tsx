import { useState } from 'react';
import { useTranslation } from '../core/i18n/useTranslation';
import { Dialog, DialogActions } from '../core/ui/Dialog';
import {
  canManageMember,
  isEmailInternal,
  manageRoleChoices,
  roleChoiceOf,
  roleRequiresPublic,
  roleToSend,
  visibilityForRole,
} from './memberRules';
import { EWorkspaceVisibility, type WorkspaceMember } from './workspaceRecords';
import type { EWorkspaceRole } from './workspaceRoles';

export function ManageMembershipDialog({
  member,
  viewerId,
  viewerRole,
  subdomain,
  onSave,
  onClose,
}: {
  member: WorkspaceMember;
  viewerId: string | undefined;
  viewerRole: string | null;
  /** The workspace's own e-mail domain, when it has one. */
  subdomain: string | null | undefined;
  onSave: (role: string, visibility: string) => Promise<boolean>;
  onClose: () => void;
}) {
  const { t } = useTranslation('members');
  const initialRole = roleChoiceOf(member.role);
  const initialVisibility = visibilityForRole(member.role, member.visibility);
  const [role, setRole] = useState<EWorkspaceRole>(initialRole);
  const [visibility, setVisibility] = useState<EWorkspaceVisibility>(initialVisibility);
  const [saving, setSaving] = useState(false);

  if (!canManageMember(viewerRole, member.role)) {
    return (
      <Dialog title={t('manage.title')} testId="manage-membership" onClose={onClose}>
        <p style={{ margin: 0 }}>{t('manage.noPermission')}</p>
        <DialogActions>
          <button type="button" onClick={onClose}>
            {t('manage.close')}
          </button>
        </DialogActions>
      </Dialog>
    );
  }

  const self = member.id === viewerId;
  const effectiveVisibility = roleRequiresPublic(role) ? EWorkspaceVisibility.Public : visibility;
  const changed = role !== initialRole || effectiveVisibility !== initialVisibility;
  const showVisibility = !isEmailInternal(member.email, subdomain);
  const visibilityChoices = roleRequiresPublic(role)
    ? [EWorkspaceVisibility.Public]
    : [EWorkspaceVisibility.Public, EWorkspaceVisibility.Scoped];

  const save = async () => {
    setSaving(true);
    const ok = await onSave(roleToSend(role, member.role), effectiveVisibility);
    setSaving(false);
    if (ok) onClose();
  };

  return (
    <Dialog title={t('manage.title')} testId="manage-membership" onClose={onClose}>
      <p style={{ margin: 0, opacity: 0.8 }}>
        {t('manage.subtitle', { name: member.name, email: member.email })}
      </p>
      {self && <p style={{ margin: 0 }}>{t('manage.ownRole')}</p>}
      <fieldset disabled={self} style={{ border: 'none', padding: 0, margin: 0 }}>
        <legend style={{ fontWeight: 600 }}>{t('manage.role')}</legend>
        {manageRoleChoices(viewerRole, member.role).map((choice) => (
          <label key={choice} style={{ display: 'block' }}>
            <input
              type="radio"
              name="role"
              value={choice}
              checked={role === choice}
              onChange={() => setRole(choice)}
            />{' '}
            {t(`roles.${choice}`)}
          </label>
        ))}
      </fieldset>
      {showVisibility && (
        <fieldset
          disabled={self}
          data-testid="visibility-choice"
          style={{ border: 'none', padding: 0, margin: 0 }}
        >
          <legend style={{ fontWeight: 600 }}>{t('manage.visibility')}</legend>
          {visibilityChoices.map((choice) => (
            <label key={choice} style={{ display: 'block' }}>
              <input
                type="radio"
                name="visibility"
                value={choice}
                checked={effectiveVisibility === choice}
                onChange={() => setVisibility(choice)}
              />{' '}
              {t(choice === EWorkspaceVisibility.Public ? 'manage.public' : 'manage.scoped')}
              <span style={{ display: 'block', fontSize: 12, opacity: 0.7, marginLeft: 22 }}>
                {t(
                  choice === EWorkspaceVisibility.Public
                    ? 'manage.publicDescription'
                    : 'manage.scopedDescription',
                )}
              </span>
            </label>
          ))}
          {roleRequiresPublic(role) && (
            <p style={{ margin: 0, fontSize: 12 }}>{t('manage.mustBePublic')}</p>
          )}
        </fieldset>
      )}
      <DialogActions>
        <button type="button" onClick={onClose}>
          {t('manage.cancel')}
        </button>
        <button
          type="button"
          data-testid="manage-save"
          disabled={self || !changed || saving}
          onClick={() => void save()}
        >
          {t('manage.save')}
        </button>
      </DialogActions>
    </Dialog>
  );
}
