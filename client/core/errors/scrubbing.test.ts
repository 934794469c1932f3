import { describe, expect, it } from 'vitest';
import { scrubBreadcrumb, scrubEvent, scrubHeaders, scrubText } from './scrubbing';

describe('scrubText', () => {
  it.each([
    ['Bearer abc.def-ghi', 'Bearer [Filtered]'],
    ['bearer   abc', 'Bearer [Filtered]'],
    ['tokens: Bearer a, BEARER b', 'tokens: Bearer [Filtered], Bearer [Filtered]'],
    [
      'https://api.test/api/v1/notifications/stream?ticket=t-123&since=5',
      'https://api.test/api/v1/notifications/stream?ticket=[Filtered]&since=5',
    ],
    ['wss://api.test/ws?a=1&token=xyz#frag', 'wss://api.test/ws?a=1&token=[Filtered]#frag'],
    [
      'https://x.test/cb?access_token=xyz&Ticket=1',
      'https://x.test/cb?access_token=[Filtered]&Ticket=[Filtered]',
    ],
    ['https://x.test/?tickets=1&mytoken', 'https://x.test/?tickets=1&mytoken'],
    ['no credentials here', 'no credentials here'],
    ['Bearer [Filtered]', 'Bearer [Filtered]'],
  ])('%s', (input, output) => {
    expect(scrubText(input)).toBe(output);
  });
});

describe('scrubHeaders', () => {
  it('filters credential headers whole, scrubs other texts, keeps non-texts', () => {
    const headers = {
      Authorization: 'Bearer abc',
      'X-Refresh-TOKEN': 'plain-value',
      Cookie: 'session=1',
      Referer: 'https://app.test/r/1?ticket=abc',
      'X-Count': 3,
      Accept: 'application/json',
    };
    expect(scrubHeaders(headers)).toEqual({
      Authorization: '[Filtered]',
      'X-Refresh-TOKEN': '[Filtered]',
      Cookie: '[Filtered]',
      Referer: 'https://app.test/r/1?ticket=[Filtered]',
      'X-Count': 3,
      Accept: 'application/json',
    });
    expect(headers.Authorization).toBe('Bearer abc');
  });
});

describe('scrubEvent and scrubBreadcrumb', () => {
  it('scrub an event’s texts, request and the failed response’s headers, leaving the original intact', () => {
    const event = {
      message: 'boom at /stream?ticket=abc',
      exception: {
        values: [{ type: 'Error', value: 'GET /x failed: Bearer abc' }, { type: 'Other' }],
      },
      request: {
        url: 'https://api.test/stream?ticket=abc',
        headers: { authorization: 'Bearer secret' },
        query_string: 'ticket=abc&x=1',
        cookies: { session: '1' },
      },
      contexts: { response: { status_code: 500, headers: { 'set-cookie': 'a=b' } } },
    };
    const original = structuredClone(event);
    expect(scrubEvent(event)).toEqual({
      message: 'boom at /stream?ticket=[Filtered]',
      exception: {
        values: [{ type: 'Error', value: 'GET /x failed: Bearer [Filtered]' }, { type: 'Other' }],
      },
      request: {
        url: 'https://api.test/stream?ticket=[Filtered]',
        headers: { authorization: '[Filtered]' },
        query_string: 'ticket=[Filtered]&x=1',
      },
      contexts: { response: { status_code: 500, headers: { 'set-cookie': '[Filtered]' } } },
    });
    expect(event).toEqual(original);
  });

  it('scrub a copy of a breadcrumb’s data', () => {
    const data = {
      url: '/api/v1/x?token=abc',
      headers: { Authorization: 'Bearer z' },
      status: 401,
    };
    const breadcrumb = { category: 'fetch', data };
    const scrubbed = scrubBreadcrumb(breadcrumb);
    expect(scrubbed).toEqual({
      category: 'fetch',
      data: {
        url: '/api/v1/x?token=[Filtered]',
        headers: { Authorization: '[Filtered]' },
        status: 401,
      },
    });
    expect(breadcrumb.data).toBe(data);
    expect(data.url).toBe('/api/v1/x?token=abc');
    expect(scrubBreadcrumb({ category: 'ui.click' })).toEqual({ category: 'ui.click' });
  });
});
