import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer, type Server } from 'node:https';
import type { AddressInfo } from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { APP_ORIGIN } from '../support/paths';
import { waitFor } from '../support/process';
import { launchShell, type ShellApp } from '../support/shell';

const SECRET_PAGE = 'served over a certificate nobody vouches for';

// A local HTTPS server with a self-signed certificate stands in for both the service and the
// identity provider: every load from it must fail, and nobody is asked to accept it.
describe('TLS errors in the desktop shell', () => {
  let app: ShellApp;
  let server: Server;
  let origin: string;
  let certDir: string;
  const requests: string[] = [];
  let refusedHandshakes = 0;

  beforeAll(async () => {
    certDir = mkdtempSync(path.join(os.tmpdir(), 'nimbrel-tls-'));
    const key = path.join(certDir, 'key.pem');
    const cert = path.join(certDir, 'cert.pem');
    execFileSync(
      'openssl',
      [
        'req',
        '-x509',
        '-newkey',
        'rsa:2048',
        '-nodes',
        '-days',
        '1',
        '-subj',
        '/CN=127.0.0.1',
        '-addext',
        'subjectAltName=IP:127.0.0.1',
        '-keyout',
        key,
        '-out',
        cert,
      ],
      { stdio: 'ignore' },
    );
    server = createServer({ key: readFileSync(key), cert: readFileSync(cert) }, (req, res) => {
      requests.push(req.url ?? '');
      res.writeHead(200, { 'Content-Type': 'text/html', 'Access-Control-Allow-Origin': '*' });
      res.end(`<!doctype html><p>${SECRET_PAGE}</p>`);
    });
    server.on('tlsClientError', () => (refusedHandshakes += 1));
    await new Promise<void>((r) => server.listen(0, '127.0.0.1', r));
    origin = `https://127.0.0.1:${(server.address() as AddressInfo).port}`;
    app = await launchShell(['--env', `apiUrl=${origin}`, '--env', `auth0Domain=${origin}`]);
    await waitFor('the app page', async () =>
      (await app.session.url()).startsWith(APP_ORIGIN) ? true : undefined,
    );
  });
  afterAll(async () => {
    await app?.close();
    await new Promise<void>((r) => (server ? server.close(() => r()) : r()));
    rmSync(certDir, { recursive: true, force: true });
  });

  it('fails a request of the page', async () => {
    const before = refusedHandshakes;
    const outcome = await app.session.execute<string>(
      `return fetch(args[0] + '/api/v1/client-version').then(
         (res) => 'answered ' + res.status, (e) => 'failed ' + e.name);`,
      origin,
    );
    expect(outcome).toBe('failed TypeError');
    // The engine walked away during the handshake, before any request was sent.
    await waitFor('the refused handshake', () => (refusedHandshakes > before ? true : undefined));
    expect(requests).toEqual([]);
  });

  it('fails the load of a page and says why in the log', async () => {
    await app.session.execute(`location.href = args[0] + '/authorize'; return true;`, origin);
    await waitFor('the refusal in the log', () =>
      app.log().includes('nimbrel: refused 127.0.0.1: its TLS certificate does not verify')
        ? true
        : undefined,
    );
    expect(requests).toEqual([]);
    const shown = await waitFor('the page to settle', () =>
      app.session
        .execute<string>(
          `return document.readyState === 'complete' ? document.body.textContent : '';`,
        )
        .catch(() => undefined),
    );
    expect(shown).not.toContain(SECRET_PAGE);
  });
});
