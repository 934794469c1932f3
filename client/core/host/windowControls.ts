import { HOST_OP, invokeHost } from './hostBridge';

/**
 * The shell window's own controls, for the title strip the client draws. Failures are swallowed:
 * a button that cannot act simply does nothing, and the state query then reads "not maximised".
 */
async function quietly(op: string): Promise<void> {
  try {
    await invokeHost(op);
  } catch (error) {
    console.warn('[Host]', `"${op}" failed:`, error);
  }
}

export async function isWindowMaximized(): Promise<boolean | undefined> {
  try {
    return (await invokeHost<unknown>(HOST_OP.isMaximized)) === true;
  } catch {
    return undefined;
  }
}

export const minimizeWindow = () => quietly(HOST_OP.minimize);
export const maximizeWindow = () => quietly(HOST_OP.maximize);
export const unmaximizeWindow = () => quietly(HOST_OP.unmaximize);
export const closeWindow = () => quietly(HOST_OP.close);
export const startWindowDragging = () => quietly(HOST_OP.startDragging);

/**
 * Maximise or restore, decided by asking the window again (it may have changed outside the page,
 * e.g. a double-click on the native frame). Resolves to the new state, or undefined when unknown.
 */
export async function toggleWindowMaximized(): Promise<boolean | undefined> {
  const maximized = await isWindowMaximized();
  if (maximized === undefined) return undefined;
  if (maximized) await unmaximizeWindow();
  else await maximizeWindow();
  return !maximized;
}
