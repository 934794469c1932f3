import type { Browser, BrowserContext, Page } from 'playwright-core';
import type { Service } from './service';
import { submitProviderPage, type ClientSite } from './web-stack';

const SIGN_IN_WAIT = { timeout: 20_000 };

/** One person of a test: a browser context of their own (separate storage, separate sign-in). */
export interface Person {
  context: BrowserContext;
  page: Page;
  /** The bearer of the person's latest API request. */
  token: () => string;
}

export interface People {
  /** Opens `path` signed in as `email`, signing in through the identity provider the first time. */
  as(email: string, path?: string): Promise<Person>;
  /** A person `as` has signed in before. */
  get(email: string): Person;
}

/** The bearer of the page's latest API request, as it changes. */
export function trackBearer(page: Page): () => string {
  let bearer = '';
  page.on('request', (r) => {
    const auth = r.headers()['authorization'];
    if (auth?.startsWith('Bearer ')) bearer = auth.slice(7);
  });
  return () => bearer;
}

/**
 * The people of one test file. The stack is read through getters because test files start it in
 * `beforeAll`, after this is made.
 */
export function signedInPeople(
  stack: () => {
    browser: Browser;
    site: ClientSite;
    service: Service;
  },
): People {
  const people = new Map<string, Person>();
  return {
    async as(email, path = '/') {
      const { browser, site, service } = stack();
      const known = people.get(email);
      if (known) {
        await known.page.goto(site.origin + path);
        await known.page.getByTestId('signed-in-area').waitFor(SIGN_IN_WAIT);
        return known;
      }
      const context = await browser.newContext();
      const page = await context.newPage();
      const person: Person = { context, page, token: trackBearer(page) };
      people.set(email, person);
      await page.goto(site.origin + path);
      await page.getByTestId('login-email').click(SIGN_IN_WAIT);
      await submitProviderPage(page, service, email);
      await page.getByTestId('signed-in-area').waitFor(SIGN_IN_WAIT);
      return person;
    },
    get(email) {
      const person = people.get(email);
      if (!person) throw new Error(`${email} has not signed in in this test file`);
      return person;
    },
  };
}
