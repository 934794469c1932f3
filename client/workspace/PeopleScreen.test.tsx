// @vitest-environment jsdom
import { cleanup, fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeFetch, jsonResponse } from '../core/api/testing';
import { loadLanguageTables } from '../core/i18n/translationTables';
import { queryClient } from '../core/query/queryCache';
import { UserStore } from '../core/stores';
import { installMemoryStorage } from '../core/stores/testing';
import { renderInWorkspace } from './testing';
import { UserQueryKeys } from './userQueryKeys';
import { PeopleScreen } from './PeopleScreen';

const PEOPLE = Array.from({ length: 120 }, (_, i) => ({
  id: `u${i}`,
  name: i === 7 ? 'Ann Example' : `Person ${i}`,
  email: `p${i}@acme.test`,
  role: i === 0 ? 'OWNER' : 'MEMBER',
  status: 'ACTIVE',
}));

/** A workspace of 120 people, answered 50 at a time. */
function fakeService() {
  return installFakeFetch(({ url }) => {
    const { pathname, searchParams } = new URL(url);
    if (pathname.endsWith('/users/me/workspaces')) {
      return jsonResponse({
        active_workspace_id: 'w1',
        workspaces: [{ id: 'w1', name: 'Acme', type: 'TEAM', role: 'OWNER' }],
      });
    }
    if (pathname.endsWith('/members/count')) return jsonResponse({ count: PEOPLE.length });
    if (pathname.endsWith('/active_workspace/members')) {
      const q = searchParams.get('q') ?? '';
      const offset = Number(searchParams.get('offset'));
      const limit = Number(searchParams.get('limit'));
      const found = PEOPLE.filter((p) => p.name.includes(q));
      const next = offset + limit < found.length ? offset + limit : null;
      return jsonResponse({ members: found.slice(offset, offset + limit), next_offset: next });
    }
    return jsonResponse({ error: 'unexpected' }, 404);
  });
}

const start = (path: string) => renderInWorkspace(<PeopleScreen />, path);

const memberSearches = (requests: { url: string }[]) =>
  requests
    .map((r) => new URL(r.url))
    .filter((u) => u.pathname.endsWith('/active_workspace/members'))
    .map((u) => u.search);

beforeAll(() => loadLanguageTables('en'));
beforeEach(() => {
  installMemoryStorage();
  UserStore.set({ id: 'u0' });
});
afterEach(() => {
  cleanup();
  queryClient.clear();
  vi.unstubAllGlobals();
});

// 120 rows drawn in a simulated document take seconds on a busy machine.
const LIST_TIMEOUT = { timeout: 20_000 };

describe('the People screen', () => {
  it(
    'pages through the members 50 at a time and writes them into the profile cache',
    { timeout: 30_000 },
    async () => {
      const { requests } = fakeService();
      start('/settings/people');
      await waitFor(
        () => expect(screen.getAllByTestId('member-row')).toHaveLength(120),
        LIST_TIMEOUT,
      );
      expect(memberSearches(requests)).toEqual([
        '?limit=50&offset=0',
        '?limit=50&offset=50',
        '?limit=50&offset=100',
      ]);
      expect(queryClient.getQueryData(UserQueryKeys.userInfo('u7'))).toMatchObject({
        name: 'Ann Example',
      });
      // The owner's own row: the only owner among those loaded.
      expect(screen.getAllByTestId('member-row')[0]!.dataset.self).toBe('true');
    },
  );

  it(
    'searches once typing pauses, and the All tab asks for scoped members too',
    { timeout: 30_000 },
    async () => {
      const { requests } = fakeService();
      const router = start('/settings/people?filter=all');
      await screen.findByText('All members, including personal guests added by workspace members.');
      fireEvent.change(screen.getByTestId('member-search'), { target: { value: 'A' } });
      fireEvent.change(screen.getByTestId('member-search'), { target: { value: 'Ann' } });
      await waitFor(
        () => expect(screen.getAllByTestId('member-row')).toHaveLength(1),
        LIST_TIMEOUT,
      );
      const searches = memberSearches(requests);
      expect(searches.at(-1)).toBe('?q=Ann&limit=50&offset=0&show_scoped=true');
      expect(searches.some((s) => s.startsWith('?q=A&'))).toBe(false);

      fireEvent.click(screen.getByTestId('people-tab-workspace'));
      await waitFor(() => expect(router.state.location.search).toBe('?filter=workspace'));
      expect(screen.getByTestId('people-tab-workspace').textContent).toBe('Acme');
    },
  );
});
