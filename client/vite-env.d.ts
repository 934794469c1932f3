/// <reference types="vite/client" />

interface ImportMetaEnv {
  readonly VITE_NIMBREL_API_URL?: string;
  readonly VITE_NIMBREL_APP_URL?: string;
  readonly VITE_NIMBREL_APP_STAGE?: string;
  readonly VITE_NIMBREL_AUTH0_DOMAIN?: string;
  readonly VITE_NIMBREL_AUTH0_CLIENT_ID?: string;
  readonly VITE_NIMBREL_AUTH0_AUDIENCE?: string;
  readonly VITE_NIMBREL_API_VERSION?: string;
  readonly VITE_NIMBREL_SENTRY_DSN?: string;
  readonly VITE_NIMBREL_SENTRY_TRACES_SAMPLE_RATE?: string;
  readonly VITE_NIMBREL_INTERNAL_EMAIL_DOMAIN?: string;
  readonly VITE_NIMBREL_DESKTOP_DOWNLOADS_MANIFEST_URL?: string;
  readonly VITE_NIMBREL_HTML_SANDBOX_URL?: string;
  readonly VITE_NIMBREL_CITATION_REDIRECT_HOST?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}

/** Address of the Markdown parser's WebAssembly module (client/build/markdownWasmPlugin.ts). */
declare module 'virtual:markdown-wasm' {
  const url: string;
  export default url;
}
