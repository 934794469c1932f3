import { vi } from 'vitest';

export interface RecordedRequest {
  url: string;
  init: RequestInit;
  headers: Headers;
}

export type FakeAnswer = Response | ((request: RecordedRequest) => Response | Promise<Response>);

/**
 * Replaces the global fetch with one that records each request and answers from `answer`. The
 * fake honours the request's signal the way the real one does.
 */
export function installFakeFetch(answer: FakeAnswer) {
  const requests: RecordedRequest[] = [];
  const fake = vi.fn((input: RequestInfo | URL, init: RequestInit = {}) => {
    const request = { url: String(input), init, headers: new Headers(init.headers) };
    requests.push(request);
    const signal = init.signal;
    if (signal?.aborted) return Promise.reject(signal.reason as Error);
    return new Promise<Response>((resolve, reject) => {
      signal?.addEventListener('abort', () => reject(signal.reason as Error), { once: true });
      Promise.resolve(typeof answer === 'function' ? answer(request) : answer).then(
        resolve,
        reject,
      );
    });
  });
  vi.stubGlobal('fetch', fake);
  return { fetch: fake, requests };
}

/** A fetch that never answers until its signal fires. */
export function installHangingFetch() {
  return installFakeFetch(() => new Promise<Response>(() => {}));
}

export function jsonResponse(body: unknown, status = 200): Response {
  return new Response(JSON.stringify(body), {
    status,
    headers: { 'Content-Type': 'application/json' },
  });
}

export function textResponse(text: string | null, status = 200): Response {
  return new Response(text, { status });
}
