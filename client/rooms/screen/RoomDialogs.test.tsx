// @vitest-environment jsdom
import { QueryClientProvider } from '@tanstack/react-query';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { MemoryRouter } from 'react-router';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeFetch, jsonResponse } from '../../core/api/testing';
import type { Room } from '../roomRecords';
import { setSessionItem } from '../../core/stores/directAccess';
import { configureStorageBackends } from '../../core/stores/storageBackends';
import { installMemoryStorage } from '../../core/stores/testing';
import { RoomQueryKeys } from '../roomQueryKeys';
import { ERoomRole } from '../roomRoles';
import { createTestQueryClient, room } from '../testing';
import { pathAfterRoomDeleted } from './RoomDialogHost';
import { RenameRoomDialog, RoomSettingsDialog, settingsChanges } from './RoomDialogs';

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  configureStorageBackends(undefined);
});

const withModel = (model: string | null, extra: Partial<Room> = {}): Room =>
  room('r1', { channelSettings: { agentSettings: { defaultAgent: model } }, ...extra });

function renderSettings(initial: Room, onClose = vi.fn()) {
  const client = createTestQueryClient();
  const wrap = (node: ReactNode) => (
    <QueryClientProvider client={client}>
      <MemoryRouter>{node}</MemoryRouter>
    </QueryClientProvider>
  );
  const view = render(wrap(<RoomSettingsDialog room={initial} onClose={onClose} />));
  return {
    onClose,
    update: (next: Room) =>
      view.rerender(wrap(<RoomSettingsDialog room={next} onClose={onClose} />)),
    replies: () => screen.getByTestId<HTMLInputElement>('settings-replies'),
    model: (value: string) => screen.getByTestId<HTMLInputElement>(`settings-model-${value}`),
  };
}

describe('room settings dialog', () => {
  it('follows the room until a control is touched, then keeps the choice', () => {
    const dialog = renderSettings(withModel(null, { repliesEnabled: false }));
    expect(dialog.replies().checked).toBe(false);
    expect(dialog.model('nimbrelagent-pro').checked).toBe(true);

    dialog.update(withModel('nimbrelagent-lite', { repliesEnabled: true }));
    expect(dialog.replies().checked).toBe(true);
    expect(dialog.model('nimbrelagent-lite').checked).toBe(true);

    fireEvent.click(dialog.model('nimbrelagent-max'));
    fireEvent.click(dialog.replies());
    dialog.update(withModel('nimbrelagent-pro', { repliesEnabled: true }));
    expect(dialog.model('nimbrelagent-max').checked).toBe(true);
    expect(dialog.replies().checked).toBe(false);
  });

  it('sends only what changed, and closes without a request when nothing did', async () => {
    const { requests } = installFakeFetch(() => jsonResponse({ success: true }));
    const unchanged = renderSettings(withModel('nimbrelagent-lite', { repliesEnabled: true }));
    fireEvent.click(screen.getByTestId('settings-save'));
    expect(unchanged.onClose).toHaveBeenCalledTimes(1);
    expect(requests).toHaveLength(0);
    cleanup();

    const changed = renderSettings(withModel('nimbrelagent-lite', { repliesEnabled: true }));
    fireEvent.click(changed.model('nimbrelagent-max'));
    fireEvent.click(screen.getByTestId('settings-save'));
    await waitFor(() => expect(changed.onClose).toHaveBeenCalled());
    expect(requests).toHaveLength(1);
    expect(requests[0]!.init.method).toBe('PUT');
    expect(JSON.parse(String(requests[0]!.init.body))).toEqual({ model: 'nimbrelagent-max' });
  });

  it('stays open with the service text after a failed save', async () => {
    installFakeFetch(() => jsonResponse({ success: false, error: 'Not allowed here' }, 403));
    const dialog = renderSettings(withModel(null, { repliesEnabled: true }));
    fireEvent.click(dialog.replies());
    fireEvent.click(screen.getByTestId('settings-save'));
    await screen.findByText('Not allowed here');
    expect(dialog.onClose).not.toHaveBeenCalled();
  });

  it.each([
    // The replies rule of a room without its own switch counts (five or more people).
    [{ memberCount: 6 }, { repliesEnabled: true, model: 'nimbrelagent-pro' }, {}],
    [
      { memberCount: 2 },
      { repliesEnabled: true, model: 'nimbrelagent-pro' },
      { repliesEnabled: true },
    ],
    [
      { repliesEnabled: false },
      { repliesEnabled: false, model: 'nimbrelagent-lite' },
      { model: 'nimbrelagent-lite' },
    ],
  ] as const)('changes of %o with %o: %o', (extra, chosen, expected) => {
    expect(settingsChanges(withModel(null, extra), chosen)).toEqual(expected);
  });
});

describe('after a delete', () => {
  const thread = room('t1', { isThread: true });
  it.each([
    ['the open thread leaves to the thread list', thread, '/r/t1', '/r'],
    ['the open DM leaves to the DM list', room('d1', { isDm: true }), '/d/d1', '/d'],
    ['a live room leaves to the live list', room('l1', { isLive: true }), '/live/l1', '/live'],
    ['the open room seen from notifications', thread, '/n/9/r/t1', '/r'],
    ['another room than the open one stays', thread, '/r/t2', null],
    ['no room open stays', thread, '/r', null],
  ])('%s', (_name, deleted, openPath, to) => {
    expect(pathAfterRoomDeleted(deleted, openPath)).toBe(to);
  });
});

describe('rename dialog', () => {
  it.each([
    [ERoomRole.Member, false],
    [ERoomRole.Guest, false],
    [ERoomRole.Admin, true],
    [ERoomRole.Owner, true],
  ])('as %s the name field is shown: %s', (role, allowed) => {
    installMemoryStorage();
    setSessionItem('session_currentUser', { id: 'me' });
    const client = createTestQueryClient();
    client.setQueryData(RoomQueryKeys.roomMember('r1', 'me'), {
      id: 'me',
      name: 'Me',
      email: 'me@example.test',
      picture: null,
      locationStr: null,
      role,
      isInvitePending: false,
    });
    render(
      <QueryClientProvider client={client}>
        <MemoryRouter>
          <RenameRoomDialog
            room={room('r1', { name: 'Plans', isThread: true })}
            onClose={vi.fn()}
          />
        </MemoryRouter>
      </QueryClientProvider>,
    );
    expect(screen.queryByTestId('room-name-input') !== null).toBe(allowed);
    expect(screen.queryByTestId('rename-no-permission') !== null).toBe(!allowed);
    const submit = screen.getByTestId<HTMLButtonElement>('rename-room-submit');
    // Allowed or not, the unchanged name cannot be sent.
    expect(submit.disabled).toBe(true);
    if (allowed) {
      fireEvent.change(screen.getByTestId('room-name-input'), { target: { value: 'New plans' } });
      expect(submit.disabled).toBe(false);
    }
  });
});
