import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installMemoryStorage, type MemoryStorage } from '../stores/testing';
import { runAuth0UrlMigration } from './urlMigration';

const OLD = 'https://old.tenant.example/|email|alice';
const NEW = 'http://127.0.0.1:3000/|email|alice';
const OTHER = 'https://elsewhere.example/|bob';
const DOMAINS = { current: 'http://127.0.0.1:3000', previous: 'old.tenant.example' };
const MARKER = 'nimbrel_auth0_url_migration_domain';

let local: MemoryStorage;
let session: MemoryStorage;

beforeEach(() => {
  ({ local, session } = installMemoryStorage());
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

describe('runAuth0UrlMigration', () => {
  it('moves accounts, their snapshots and both active ids to the new issuer, once', () => {
    local.setItem(
      'multiAccounts',
      JSON.stringify([
        { id: OLD, lastUsed: 1 },
        { id: OTHER, lastUsed: 2 },
      ]),
    );
    local.setItem('activeAccountId', JSON.stringify(OLD));
    session.setItem('session_activeAccountId', JSON.stringify(OLD));
    local.setItem(`@@nimbrel_sdk_session@@::${OLD}`, 'nmb1:sealed');

    runAuth0UrlMigration(DOMAINS);

    expect(JSON.parse(local.getItem('multiAccounts')!)).toEqual([
      { id: NEW, lastUsed: 1 },
      { id: OTHER, lastUsed: 2 },
    ]);
    expect(JSON.parse(local.getItem('activeAccountId')!)).toBe(NEW);
    expect(JSON.parse(session.getItem('session_activeAccountId')!)).toBe(NEW);
    expect(local.getItem(`@@nimbrel_sdk_session@@::${NEW}`)).toBe('nmb1:sealed');
    expect(local.getItem(`@@nimbrel_sdk_session@@::${OLD}`)).toBeNull();
    expect(local.getItem(MARKER)).toBe(DOMAINS.current);

    // A later account under the old issuer is left alone: the marker says this domain is done.
    local.setItem('multiAccounts', JSON.stringify([{ id: OLD, lastUsed: 3 }]));
    runAuth0UrlMigration(DOMAINS);
    expect(JSON.parse(local.getItem('multiAccounts')!)).toEqual([{ id: OLD, lastUsed: 3 }]);
  });

  it.each([
    ['unparsable', '{oops', 'auth0UrlMigration: multiAccounts parse failed:'],
    [
      'not an array',
      '{"id":"x"}',
      'auth0UrlMigration: multiAccounts is not an array, skipping migration',
    ],
  ])('leaves an account list that is %s untouched and retries next time', (_case, text, log) => {
    local.setItem('multiAccounts', text);
    runAuth0UrlMigration(DOMAINS);
    expect(local.getItem('multiAccounts')).toBe(text);
    expect(local.getItem(MARKER)).toBeNull();
    expect(vi.mocked(console.warn).mock.calls[0]?.[1]).toBe(log);
  });

  it('logs any other failure and leaves the marker unset', () => {
    local.setItem('multiAccounts', JSON.stringify([{ id: OLD }]));
    local.setItem(`@@nimbrel_sdk_session@@::${OLD}`, 'nmb1:sealed');
    local.maxChars = 20; // the new snapshot key cannot be written
    runAuth0UrlMigration(DOMAINS);
    expect(console.error).toHaveBeenCalledWith(
      '[Auth]',
      'auth0UrlMigration failed:',
      expect.any(Error),
    );
    expect(local.getItem(MARKER)).toBeNull();
    expect(JSON.parse(local.getItem('multiAccounts')!)).toEqual([{ id: OLD }]);
  });

  it('sets the marker on a first run with nothing stored', () => {
    runAuth0UrlMigration(DOMAINS);
    expect(local.getItem(MARKER)).toBe(DOMAINS.current);
  });
});
