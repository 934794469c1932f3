// The desktop build has no native splash screen: both calls exist so start-up runs the same steps
// on every platform, and do nothing here.

/** Keeps the splash screen up until told, then fades it over 1000 ms. */
export function configureSplashScreen(): void {}

export function hideSplashScreen(): void {}
