// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { loadLanguageTables } from '../core/i18n/translationTables';
import { ManageMembershipDialog } from './ManageMembershipDialog';
import type { WorkspaceMember } from './workspaceRecords';

beforeAll(() => loadLanguageTables('en'));
afterEach(cleanup);

const scott: WorkspaceMember = {
  id: 'scott',
  name: 'Scott',
  email: 'scott@Partner.test',
  role: 'GUEST',
  visibility: 'scoped',
};

function open(
  member: WorkspaceMember,
  viewerRole: string,
  subdomain = 'acme.test',
  viewerId = 'me',
) {
  const onSave = vi.fn(async () => true);
  const onClose = vi.fn();
  render(
    <ManageMembershipDialog
      member={member}
      viewerId={viewerId}
      viewerRole={viewerRole}
      subdomain={subdomain}
      onSave={onSave}
      onClose={onClose}
    />,
  );
  const save = () => screen.getByTestId('manage-save') as HTMLButtonElement;
  return { onSave, onClose, save };
}

const choose = (name: string, value: string) =>
  fireEvent.click(document.querySelector(`input[name="${name}"][value="${value}"]`)!);

describe('the membership dialog', () => {
  it('makes a scoped member an admin with public visibility, the only choice left', async () => {
    const { onSave, save } = open(scott, 'OWNER');
    expect(save().disabled).toBe(true);
    choose('role', 'ADMIN');
    expect(document.querySelectorAll('input[name="visibility"]')).toHaveLength(1);
    screen.getByText('This role must be public');
    fireEvent.click(save());
    await vi.waitFor(() => expect(onSave).toHaveBeenCalledWith('ADMIN', 'public'));
  });

  it('keeps an external guest external and offers no visibility to a colleague of the domain', () => {
    const { onSave, save } = open({ ...scott, role: 'EXTERNAL_GUEST' }, 'ADMIN', ' PARTNER.test');
    expect(screen.queryByTestId('visibility-choice')).toBeNull();
    expect(
      [...document.querySelectorAll<HTMLInputElement>('input[name="role"]')].map((i) => i.value),
    ).toEqual(['MEMBER', 'GUEST']);
    choose('role', 'MEMBER');
    fireEvent.click(save());
    expect(onSave).toHaveBeenCalledWith('EXTERNAL_MEMBER', 'scoped');
  });

  it.each([
    [
      'an admin facing an owner',
      { ...scott, role: 'OWNER' },
      'ADMIN',
      'me',
      'You do not have permission to manage this member',
    ],
    [
      'one’s own row',
      { ...scott, id: 'me', role: 'ADMIN' },
      'ADMIN',
      'me',
      'You cannot change your own role',
    ],
  ])('refuses %s', (_, member, viewerRole, viewerId, text) => {
    open(member, viewerRole, 'acme.test', viewerId);
    screen.getByText(text);
    const save = screen.queryByTestId('manage-save') as HTMLButtonElement | null;
    if (save) {
      choose('role', 'MEMBER');
      expect(save.disabled).toBe(true);
    }
  });
});
