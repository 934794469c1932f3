// @vitest-environment jsdom
import { cleanup, fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeFetch, jsonResponse } from '../core/api/testing';
import { loadLanguageTables } from '../core/i18n/translationTables';
import { queryClient } from '../core/query/queryCache';
import { UserStore } from '../core/stores';
import { installMemoryStorage } from '../core/stores/testing';
import { JoinScreen } from './JoinScreen';
import { renderInWorkspace } from './testing';

type Answers = Record<string, () => Response>;

/** Answers by the end of the path; the workspace list is always there. */
function fakeService(answers: Answers) {
  return installFakeFetch(({ url }) => {
    const { pathname } = new URL(url);
    if (pathname.endsWith('/users/me/workspaces')) {
      return jsonResponse({ active_workspace_id: 'w1', workspaces: [] });
    }
    const match = Object.keys(answers).find((tail) => pathname.endsWith(tail));
    return match ? answers[match]!() : jsonResponse({ error: 'unexpected' }, 404);
  });
}

beforeAll(() => loadLanguageTables('en'));
beforeEach(() => {
  installMemoryStorage();
  UserStore.set({ id: 'u1' });
});
afterEach(() => {
  cleanup();
  queryClient.clear();
  vi.unstubAllGlobals();
});

describe('joining by invitation', () => {
  it.each([
    [
      'opens the returned room, even when the switch fails',
      { channel_id: 'c 1', workspace_id: 'w2', already_accepted: true },
      '/r/c%201',
    ],
    ['goes home without a room', { workspaceId: 'w2' }, '/'],
  ])('%s', async (_, accepted, target) => {
    vi.spyOn(console, 'info').mockImplementation(() => {});
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const { requests } = fakeService({
      '/invitations/t%2F1/accept': () => jsonResponse({ success: true, ...accepted }),
      '/users/active_workspace': () => jsonResponse({ error: 'nope' }, 500),
    });
    const router = renderInWorkspace(<JoinScreen />, '/join?token=t%2F1');
    fireEvent.click(await screen.findByText('Accept & Join'));
    await waitFor(() => expect(router.state.location.pathname).toBe(target));
    const switched = requests.filter((r) => r.url.endsWith('/users/active_workspace'));
    expect(switched.map((r) => JSON.parse(String(r.init.body)))).toEqual([{ workspace_id: 'w2' }]);
  });

  it("shows the service's refusal in an alert and stays", async () => {
    fakeService({
      '/accept': () => jsonResponse({ error: 'This invitation has expired' }, 410),
    });
    const router = renderInWorkspace(<JoinScreen />, '/join?token=x');
    fireEvent.click(await screen.findByText('Accept & Join'));
    const alert = await screen.findByTestId('join-alert');
    expect(alert.textContent).toContain('Invitation');
    expect(alert.textContent).toContain('This invitation has expired');
    expect(router.state.location.pathname).toBe('/join');
  });

  it.each([
    [
      'lists pending invitations',
      {
        action: 'pending_invitations',
        invitations: [
          { id: 'i1', workspace_id: 'w9', email: 'a@b.test', role: 'GUEST', expires_at: 'x' },
        ],
      },
      'Workspace: w9',
    ],
    [
      'says when there are none',
      { action: 'pending_invitations', invitations: [] },
      'No pending invitations',
    ],
  ])('without a token %s', async (_, answer, text) => {
    fakeService({ '/users/onboarding': () => jsonResponse(answer) });
    renderInWorkspace(<JoinScreen />, '/join');
    await screen.findByText(text);
  });

  it('without a token and nothing pending, goes home', async () => {
    fakeService({
      '/users/onboarding': () => jsonResponse({ action: 'create_personal', workspace_id: 'w1' }),
    });
    const router = renderInWorkspace(<JoinScreen />, '/join');
    await waitFor(() => expect(router.state.location.pathname).toBe('/'));
  });
});
