import type { Browser, Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import type { Service } from '../support/service';
import { signedInPeople, type Person } from '../support/web-people';
import type { ClientSite } from '../support/web-stack';
import { useWebSuite } from '../support/web-suite';

// The demo people and workspaces of the stand-in's seed.
const HARBOR = '5d0c8f7e-3b1a-4c2e-9f6d-1a2b3c4d5e01';
const NORTHWIND = '5d0c8f7e-3b1a-4c2e-9f6d-1a2b3c4d5e02';
const AVERY = 'avery@example.test'; // owner of Harbor Labs, admin of Northwind Studio
const PRIYA = 'priya@example.test'; // admin of Harbor Labs
const MATEO = 'mateo@example.test'; // member of Harbor Labs
const JORDAN = 'jordan@nimbrel.test'; // member of both
const LENA = 'lena@northwind.test'; // only owner of Northwind Studio, external guest of Harbor Labs
const LONG = { timeout: 20_000 };

// Each person is a browser context of their own: separate storage, separate sign-in.
describe('workspaces and membership (web build against the stand-in)', () => {
  let browser: Browser;
  let site: ClientSite;
  let service: Service;
  const people = signedInPeople(() => ({ browser, site, service }));

  const api = async (who: Person, method: string, path: string, body?: unknown) => {
    const res = await fetch(`${service.origin}${path}`, {
      method,
      headers: { Authorization: `Bearer ${who.token()}`, 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    return { status: res.status, json: (await res.json()) as Record<string, unknown> };
  };

  /** Opens `path` signed in as `email`; the page is what the tests drive. */
  const as = async (email: string, path = '/'): Promise<Page> =>
    (await people.as(email, path)).page;
  const person = (email: string) => people.get(email);
  /**
   * Opens `path` as `email` with `workspaceId` active, whatever an earlier test chose: the
   * address switches, then drops the key.
   */
  const inWorkspace = async (email: string, workspaceId: string, path: string) => {
    const page = await as(email, `${path}?workspaceId=${workspaceId}`);
    await page.waitForURL(`${site.origin}${path}`, LONG);
    return page;
  };

  const workspaceName = async (page: Page) => {
    await page.goto(`${site.origin}/settings/workspace`);
    const field = page.getByTestId('workspace-name');
    await field.waitFor(LONG);
    return field.inputValue();
  };

  const memberRow = (page: Page, email: string) =>
    page.locator(`[data-testid="member-row"][data-member-email="${email}"]`);

  const memberAction = async (page: Page, email: string, action: string) => {
    await memberRow(page, email).getByTestId('member-menu-button').click(LONG);
    await page.getByTestId(`member-action-${action}`).click();
  };

  useWebSuite((suite) => {
    ({ site, service, browser } = suite);
  });

  it('a person in two workspaces switches between them, and the choice survives a reload', async () => {
    const page = await as(AVERY);
    expect(await workspaceName(page)).toBe('Harbor Labs');
    // The account menu of the navigation bar lists both.
    await page.goto(`${site.origin}/r`);
    await page.getByTestId('account-menu-button').click(LONG);
    const options = page.getByTestId('workspace-option');
    await expect(options.allTextContents()).resolves.toEqual(['Harbor Labs', 'Northwind Studio']);
    await page.locator(`[data-workspace-id="${NORTHWIND}"]`).click();
    await page.waitForURL(`${site.origin}/`);
    await page.reload();
    expect(await workspaceName(page)).toBe('Northwind Studio');
    await expect(page.getByTestId('workspace-role').textContent()).resolves.toBe('Admin');
  });

  it('a "workspaceId" link switches only to a workspace of the person, and always leaves the address', async () => {
    const page = await inWorkspace(AVERY, NORTHWIND, '/settings/workspace');
    await expect
      .poll(() => page.getByTestId('workspace-name').inputValue(), LONG)
      .toBe('Northwind Studio');
    const foreign = '00000000-0000-4000-8000-000000000000';
    await page.goto(`${site.origin}/settings/workspace?workspaceId=${foreign}&x=1`);
    await page.waitForURL(`${site.origin}/settings/workspace?x=1`);
    await expect(page.getByTestId('workspace-name').inputValue()).resolves.toBe('Northwind Studio');

    await page.goto(`${site.origin}/settings/workspace?workspaceId=${HARBOR}`);
    await page.waitForURL(`${site.origin}/settings/workspace`);
    await expect
      .poll(() => page.getByTestId('workspace-name').inputValue(), LONG)
      .toBe('Harbor Labs');
  });

  it('an invitation link joins the invited person to the workspace', async () => {
    await as(AVERY);
    const invited = await api(
      person(AVERY),
      'POST',
      `/api/v1/users/workspaces/${HARBOR}/invitations`,
      {
        email: 'nora@fresh.test',
        role: 'MEMBER',
      },
    );
    expect(invited.status).toBe(200);
    const joinPath = (invited.json.invitation as { join_path: string }).join_path;

    const page = await as('nora@fresh.test', joinPath);
    await page.waitForURL(`${site.origin}${joinPath}`, LONG);
    await page.getByTestId('join-accept').click(LONG);
    await page.waitForURL(`${site.origin}/`, LONG);
    expect(await workspaceName(page)).toBe('Harbor Labs');
    await expect(page.getByTestId('workspace-role').textContent()).resolves.toBe('Member');
  });

  it('an invitation token given to the sign-in screen of a signed-in window opens the join screen', async () => {
    await as(AVERY);
    const invited = await api(
      person(AVERY),
      'POST',
      `/api/v1/users/workspaces/${NORTHWIND}/invitations`,
      { email: 'omar@fresh.test', role: 'GUEST' },
    );
    const token = (invited.json.invitation as { token: string }).token;
    await as('omar@fresh.test');
    const page = await as('omar@fresh.test', `/login?token=${encodeURIComponent(token)}`);
    await page.getByTestId('join-accept').click(LONG);
    await page.waitForURL(`${site.origin}/`, LONG);
    expect(await workspaceName(page)).toBe('Northwind Studio');
    await expect(page.getByTestId('workspace-role').textContent()).resolves.toBe('Guest');
  });

  it('the only owner cannot leave; a guest leaves and lands in the other workspace', async () => {
    const page = await as(LENA, `/settings/people?workspaceId=${NORTHWIND}`);
    await page.waitForURL(`${site.origin}/settings/people`, LONG);
    await memberRow(page, LENA).getByTestId('member-menu-button').click(LONG);
    await expect(page.getByTestId('member-action-cannotLeave').isDisabled()).resolves.toBe(true);

    await page.goto(`${site.origin}/settings/people?workspaceId=${HARBOR}`);
    await page.getByTestId(`people-tab-workspace`).getByText('Harbor Labs').waitFor(LONG);
    await memberAction(page, LENA, 'leave');
    await page.getByTestId('leave-workspace').getByText('Leave Harbor Labs?').waitFor();
    await page.getByTestId('leave-confirm').click();
    await page.getByText('You have left Harbor Labs').waitFor(LONG);
    await page.waitForURL(`${site.origin}/`, LONG);
    expect(await workspaceName(page)).toBe('Northwind Studio');
  });

  it("an admin blocks and unblocks a member, and the member's room shows it", async () => {
    // Jordan's own agent thread in Harbor Labs, from the demo data.
    const member = await inWorkspace(JORDAN, HARBOR, '/r/7a1e0c55-9b2d-4c6e-8f10-000000000004');
    await expect(member.getByTestId('composer-area').textContent(LONG)).resolves.not.toContain(
      'blocked',
    );

    const admin = await inWorkspace(AVERY, HARBOR, '/settings/people');
    await memberAction(admin, JORDAN, 'block');
    await admin.getByText('User blocked').waitFor(LONG);
    await memberRow(admin, JORDAN).getByTestId('blocked-chip').waitFor(LONG);

    await member.reload();
    await member.getByText('You have been blocked from posting in this workspace.').waitFor(LONG);

    await memberAction(admin, JORDAN, 'unblock');
    await admin.getByText('User unblocked').waitFor(LONG);
    await member.reload();
    await member.getByTestId('composer-area').waitFor(LONG);
    await expect.poll(() => member.getByTestId('blocked-notice').count(), LONG).toBe(0);
  });

  it('a non-admin cannot administer: the stand-in refuses with a JSON error and the client shows it', async () => {
    const page = await as(PRIYA, '/settings/people');
    await memberRow(page, MATEO).getByTestId('member-menu-button').waitFor(LONG);

    // Made a plain member while the screen still offers the admin's menu.
    await inWorkspace(AVERY, HARBOR, '/');
    const members = await api(
      person(AVERY),
      'GET',
      '/api/v1/users/active_workspace/members?q=priya',
    );
    const priya = (members.json.members as { id: string; email: string }[]).find(
      (m) => m.email === PRIYA,
    )!;
    const demoted = await api(
      person(AVERY),
      'PATCH',
      `/api/v1/users/workspaces/${HARBOR}/members/${priya.id}/settings`,
      { role: 'MEMBER', visibility: 'public' },
    );
    expect(demoted.status).toBe(200);

    const mateoId = (
      (await api(person(PRIYA), 'GET', '/api/v1/users/active_workspace/members?q=mateo')).json
        .members as { id: string }[]
    )[0]!.id;
    const refused = await api(
      person(PRIYA),
      'POST',
      `/api/users/workspaces/${HARBOR}/members/${mateoId}/block`,
    );
    expect(refused).toEqual({
      status: 403,
      json: { error: 'Only workspace owners and admins can do this', code: 'NOT_WORKSPACE_ADMIN' },
    });

    await memberAction(page, MATEO, 'block');
    await page.getByText('Only workspace owners and admins can do this').waitFor(LONG);
    await expect(memberRow(page, MATEO).getByTestId('blocked-chip').count()).resolves.toBe(0);
  });
  it('an owner renames the workspace and sets auto-admission; a member may only read', async () => {
    const page = await inWorkspace(AVERY, HARBOR, '/settings/workspace');
    const name = page.getByTestId('workspace-name');
    await expect.poll(() => name.inputValue(), LONG).toBe('Harbor Labs');
    await name.fill('   ');
    await page.getByText('This field cannot be empty').waitFor();
    await name.fill('Harbor Labs East');
    await page.getByTestId('workspace-name-save').click();
    await page.getByText('Workspace name updated').waitFor(LONG);
    await page.getByTestId('account-menu-button').click();
    await page
      .locator(`[data-workspace-id="${HARBOR}"]`)
      .first()
      .getByText('Harbor Labs East')
      .waitFor();
    await page.keyboard.press('Escape');

    const autoAdmission = page.getByTestId('auto-admission');
    await autoAdmission.getByText('Auto-admission for @example.test').waitFor(LONG);
    await autoAdmission.locator('input').click();
    await page.getByText('Auto-admission disabled').waitFor(LONG);
    await expect
      .poll(() => page.getByTestId('workspace-subdomain').textContent(), LONG)
      .toBe('Not set');
    await autoAdmission.locator('input').click();
    await page.getByText('Auto-admission enabled for example.test').waitFor(LONG);
    await expect
      .poll(() => page.getByTestId('workspace-subdomain').textContent(), LONG)
      .toBe('example.test');

    const member = await as(MATEO, '/settings/workspace');
    await member.getByTestId('admins-only').waitFor(LONG);
    await expect(
      member.getByTestId('workspace-name').getAttribute('readonly'),
    ).resolves.not.toBeNull();
    await expect(member.getByTestId('auto-admission').locator('input').isDisabled()).resolves.toBe(
      true,
    );
  });
});
