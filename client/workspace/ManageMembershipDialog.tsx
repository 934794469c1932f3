import { useState } from 'react';
import { useTranslation } from '../core/i18n/useTranslation';
import { Button } from '../core/ui/Button';
import { Dialog, DialogActions } from '../core/ui/Dialog';
import { Choice, ChoiceGroup } from '../core/ui/Field';
import { Muted } from '../core/ui/Screen';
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
        <p>{t('manage.noPermission')}</p>
        <DialogActions>
          <Button variant="primary" onClick={onClose}>
            {t('manage.close')}
          </Button>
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
    <Dialog
      title={t('manage.title')}
      description={t('manage.subtitle', { name: member.name, email: member.email })}
      testId="manage-membership"
      onClose={onClose}
    >
      {self && <Muted>{t('manage.ownRole')}</Muted>}
      <ChoiceGroup legend={t('manage.role')} disabled={self}>
        {manageRoleChoices(viewerRole, member.role).map((choice) => (
          <Choice
            key={choice}
            type="radio"
            name="role"
            value={choice}
            checked={role === choice}
            onChange={() => setRole(choice)}
            title={t(`roles.${choice}`)}
          />
        ))}
      </ChoiceGroup>
      {showVisibility && (
        <ChoiceGroup legend={t('manage.visibility')} disabled={self} testId="visibility-choice">
          {visibilityChoices.map((choice) => (
            <Choice
              key={choice}
              type="radio"
              name="visibility"
              value={choice}
              checked={effectiveVisibility === choice}
              onChange={() => setVisibility(choice)}
              title={t(choice === EWorkspaceVisibility.Public ? 'manage.public' : 'manage.scoped')}
              description={t(
                choice === EWorkspaceVisibility.Public
                  ? 'manage.publicDescription'
                  : 'manage.scopedDescription',
              )}
            />
          ))}
          {roleRequiresPublic(role) && <Muted>{t('manage.mustBePublic')}</Muted>}
        </ChoiceGroup>
      )}
      <DialogActions>
        <Button onClick={onClose}>{t('manage.cancel')}</Button>
        <Button
          variant="primary"
          data-testid="manage-save"
          disabled={self || !changed || saving}
          onClick={() => void save()}
        >
          {t('manage.save')}
        </Button>
      </DialogActions>
    </Dialog>
  );
}
