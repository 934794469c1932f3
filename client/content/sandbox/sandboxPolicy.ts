/**
 * What an agent-made HTML page may do inside its sandbox: load anything from the web over https
 * (and wss), run its own inline code, use data: and blob: resources; connect only to https and
 * wss; submit no forms; embed no plug-ins. The sandbox page is served with this policy as its
 * header (by the desktop shell, or the web deployment's sandbox origin) and carries it again as
 * an element in the document it writes.
 */
export const SANDBOX_CONTENT_SECURITY_POLICY =
  "default-src https: wss: 'unsafe-inline' 'unsafe-eval' data: blob:; " +
  'connect-src https: wss:; ' +
  "form-action 'none'; " +
  "object-src 'none'";

/** The sandbox page's own file in the client build (served by the sandbox origin only). */
export const SANDBOX_PAGE_ASSET = 'sandbox/html-preview.html';
