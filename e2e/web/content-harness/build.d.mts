export function buildContentHarness(outDir: string, options?: { minify?: boolean }): Promise<void>;
export function serveContentHarness(
  outDir: string,
  policy: string,
): Promise<{ origin: string; close(): Promise<void> }>;
