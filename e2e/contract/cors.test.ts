import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { APP_ORIGIN } from '../support/paths';
import { startService, type Service } from '../support/service';

// The web build is served from wherever it is deployed; the stand-in learns that origin from its
// command line, as the browser tests do.
const WEB_ORIGIN = 'http://127.0.0.1:4173';

// Pages of the desktop shell and of the web build call the service cross-origin with credentials:
// the browser only hands them the answer (errors included) when these headers are exact.
describe('CORS of the stand-in service', () => {
  let service: Service;

  beforeAll(async () => {
    service = await startService({ allowOrigins: [WEB_ORIGIN] });
  });
  afterAll(async () => {
    await service?.close();
  });

  const allowed = [
    ['the desktop shell', APP_ORIGIN],
    ['the development web server', 'http://127.0.0.1:8081'],
    ['the deployed web build', WEB_ORIGIN],
  ];
  const foreign = [
    ['a foreign site', 'https://evil.example'],
    ['an opaque origin', 'null'],
    ['a look-alike of the shell', 'app://localhost.evil.example'],
    ['another port of an allowed host', 'http://127.0.0.1:80810'],
  ];

  it.each(allowed)(
    'answers preflights and requests from %s with credentials',
    async (_n, origin) => {
      const preflight = await fetch(`${service.origin}/api/v1/users`, {
        method: 'OPTIONS',
        headers: {
          Origin: origin,
          'Access-Control-Request-Method': 'PUT',
          'Access-Control-Request-Headers': 'authorization, content-type',
        },
      });
      expect(preflight.status).toBe(204);
      expect(preflight.headers.get('access-control-allow-origin')).toBe(origin);
      expect(preflight.headers.get('access-control-allow-credentials')).toBe('true');
      expect(preflight.headers.get('access-control-allow-methods')).toMatch(/\bPUT\b/);
      const allowHeaders = preflight.headers.get('access-control-allow-headers')?.toLowerCase();
      expect(allowHeaders).toMatch(/\bauthorization\b/);
      expect(allowHeaders).toMatch(/\bcontent-type\b/);

      // A success and an error answer alike: the client must be able to read the error's text.
      for (const [method, status] of [
        ['GET', 200],
        ['PUT', 401],
      ] as const) {
        const path = method === 'GET' ? '/api/v1/client-version' : '/api/v1/users';
        const res = await fetch(service.origin + path, { method, headers: { Origin: origin } });
        expect(res.status).toBe(status);
        expect(res.headers.get('access-control-allow-origin')).toBe(origin);
        expect(res.headers.get('access-control-allow-credentials')).toBe('true');
        expect(res.headers.get('vary')).toMatch(/\bOrigin\b/);
      }
    },
  );

  it.each(foreign)('refuses %s', async (_n, origin) => {
    const preflight = await fetch(`${service.origin}/api/v1/users`, {
      method: 'OPTIONS',
      headers: { Origin: origin, 'Access-Control-Request-Method': 'PUT' },
    });
    expect(preflight.status).toBe(403);
    expect(preflight.headers.get('access-control-allow-origin')).toBeNull();

    const res = await fetch(`${service.origin}/api/v1/client-version`, {
      headers: { Origin: origin },
    });
    expect(res.headers.get('access-control-allow-origin')).toBeNull();
    expect(res.headers.get('access-control-allow-credentials')).toBeNull();
  });
});
