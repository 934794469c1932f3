import { createUserStore, type StoreCodec } from './createStore';
import { COLOR_MODE_KEY } from './storeKeys';

/** What is stored: a fixed mode, or "system" to follow the system. */
export type ColorMode = 'system' | 'light' | 'dark';

/** The user's colour mode choice as the theme reads it; null means follow the system. */
export type ColorModePreference = 'light' | 'dark' | null;

const colorModeCodec: StoreCodec<ColorModePreference> = {
  decode: (stored) => (stored === 'light' || stored === 'dark' ? stored : null),
  encode: (preference): ColorMode => preference ?? 'system',
};

/** Per user; with no signed-in user (or an unknown value) the window follows the system. */
export const ColorModeStore = createUserStore(COLOR_MODE_KEY, colorModeCodec);
