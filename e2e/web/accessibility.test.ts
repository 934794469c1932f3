import AxeBuilder from '@axe-core/playwright';
import type { Browser, Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { LOOK_AUDIT, type LookReport } from '../support/look';
import { submitProviderPage, type ClientSite } from '../support/web-stack';
import type { Service } from '../support/service';
import { useWebSuite } from '../support/web-suite';

const LONG = { timeout: 30_000 };

/** The screens scanned, each with the element that says it is drawn. */
const SIGNED_IN_SCREENS: readonly [path: string, testId: string][] = [
  ['/settings/people', 'member-row'],
  ['/settings/workspace', 'workspace-settings-screen'],
  ['/settings/preferences', 'preferences-screen'],
];

interface Finding {
  rule: string;
  impact: string;
  help: string;
  targets: string[];
}

/** Serious and critical findings of axe-core on the page as it is now. */
async function seriousFindings(page: Page): Promise<Finding[]> {
  await page.evaluate(`(async () => { ${LOOK_AUDIT} })()`);
  const { violations } = await new AxeBuilder({ page }).analyze();
  return violations
    .filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => ({
      rule: v.id,
      impact: v.impact ?? '',
      help: v.help,
      targets: v.nodes.map((n) => n.target.join(' ')),
    }));
}

// The web build in Chromium, scanned by axe-core in the system's light and dark preference (no
// colour mode chosen, so the app follows the system): contrast, names, roles and landmarks.
describe.each(['light', 'dark'] as const)('accessibility in %s mode', (scheme) => {
  let browser: Browser;
  let site: ClientSite;
  let service: Service;
  let page: Page;

  useWebSuite(async (suite) => {
    ({ site, service, browser } = suite);
    const context = await browser.newContext({
      colorScheme: scheme,
      viewport: { width: 1460, height: 960 },
    });
    page = await context.newPage();
  });

  it('the sign-in screen', async () => {
    await page.goto(`${site.origin}/login`);
    await page.getByTestId('login-screen').waitFor(LONG);
    const look = (await page.evaluate(`(async () => { ${LOOK_AUDIT} })()`)) as LookReport;
    expect(look.theme).toBe(scheme);
    expect(await seriousFindings(page)).toEqual([]);

    // The same scan must see faults of the kind it guards against, or it proves nothing.
    await page.evaluate(`(() => {
      const probe = document.createElement('div');
      probe.id = 'scan-probe';
      probe.innerHTML = '<button></button><p style="color:#bbb;background:#fff">faint</p>';
      document.querySelector('[data-testid="login-screen"]').append(probe);
    })()`);
    const rules = (await seriousFindings(page)).map((finding) => finding.rule);
    expect(rules).toEqual(expect.arrayContaining(['button-name', 'color-contrast']));
    await page.evaluate(`document.getElementById('scan-probe').remove()`);
  });

  it.each(SIGNED_IN_SCREENS)('%s', async (path, testId) => {
    if (!page.url().startsWith(`${site.origin}/settings`)) {
      await page.getByTestId('login-email').click(LONG);
      await submitProviderPage(page, service, 'avery@example.test');
      await page.getByTestId('signed-in-area').waitFor(LONG);
    }
    await page.goto(site.origin + path);
    await page.getByTestId(testId).first().waitFor(LONG);
    expect(await seriousFindings(page)).toEqual([]);
  });

  it('an open dialog and menu', async () => {
    await page.goto(`${site.origin}/settings/people`);
    const row = page.locator('[data-member-email="mateo@example.test"]');
    await row.getByTestId('member-menu-button').click(LONG);
    await page.getByTestId('member-action-manage').waitFor(LONG);
    expect(await seriousFindings(page)).toEqual([]);
    await page.getByTestId('member-action-manage').click();
    await page.getByTestId('manage-membership').waitFor(LONG);
    expect(await seriousFindings(page)).toEqual([]);
  });
});
