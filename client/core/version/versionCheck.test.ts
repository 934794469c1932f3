import { describe, expect, it } from 'vitest';
import type { ClientVersionInfo } from './clientVersionApi';
import { computeVersionStatus, shouldShowUpdatePopup } from './versionCheck';

function answer(min?: string, latest?: string, platform = 'windows'): ClientVersionInfo {
  return {
    minSupportedVersion: min ? { [platform]: min } : {},
    latestVersion: latest ? { [platform]: latest } : {},
    updateLinks: { [platform]: { deepLink: 'nimbrel-update://x', webLink: 'https://dl.test' } },
  };
}

describe('computeVersionStatus', () => {
  it.each<[string, string | undefined, ClientVersionInfo | undefined, boolean, boolean]>([
    ['minimum above current: required', '1.138.0', answer('1.139.0', '1.140.0'), true, false],
    ['minimum equal to current: not required', '1.138.0', answer('1.138.0'), false, false],
    [
      'lower minimum, higher latest: optional',
      '1.138.0',
      answer('1.100.0', '1.139.0'),
      false,
      true,
    ],
    ['numeric, not text, order', '1.138.0', answer('1.99.0', '1.1000.0'), false, true],
    ['a pre-release is lower than its release', '1.138.0-beta.1', answer('1.138.0'), true, false],
    ['current is newest', '1.138.0', answer('1.0.0', '1.138.0'), false, false],
    ['short version texts are completed', '1.138.0', answer('1.139'), true, false],
    [
      'no entry for the running platform',
      '1.138.0',
      answer('9.0.0', '9.0.0', 'macos'),
      false,
      false,
    ],
    ['current version unknown', undefined, answer('9.0.0', '9.1.0'), false, false],
    ['no answer yet', '1.138.0', undefined, false, false],
    ['unreadable version text', '1.138.0', answer('soon', 'later'), false, false],
  ])('%s', (_name, current, info, required, optional) => {
    const status = computeVersionStatus(current, info, 'windows');
    expect([status.isUpdateRequired, status.isOptionalUpdateAvailable]).toEqual([
      required,
      optional,
    ]);
  });

  it('picks the running platform’s versions and links', () => {
    const status = computeVersionStatus('1.0.0', answer('1.0.0', '2.0.0', 'macos'), 'macos');
    expect(status).toMatchObject({
      minSupportedVersion: '1.0.0',
      latestVersion: '2.0.0',
      updateLinks: { webLink: 'https://dl.test' },
    });
  });
});

describe('shouldShowUpdatePopup', () => {
  const optional = computeVersionStatus('1.138.0', answer('1.0.0', '1.139.0'), 'windows');
  it.each<[string, string | null, boolean]>([
    ['never dismissed', null, true],
    ['"Later" for this latest version', '1.139.0', false],
    ['"Later" for an older latest version, then a newer one is announced', '1.138.5', true],
  ])('%s', (_name, dismissed, shown) => {
    expect(shouldShowUpdatePopup(optional, dismissed)).toBe(shown);
  });

  it('never shows beside the required dialog', () => {
    const required = computeVersionStatus('1.138.0', answer('1.139.0', '1.140.0'), 'windows');
    expect(shouldShowUpdatePopup(required, null)).toBe(false);
  });
});
