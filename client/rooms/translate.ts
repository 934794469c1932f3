/**
 * The translation function the engines take. A screen passes its `t`; engines never reach for
 * the window's language themselves, so they stay usable in tests and outside React.
 */
export type Translate = (key: string, options?: Record<string, unknown>) => string;
