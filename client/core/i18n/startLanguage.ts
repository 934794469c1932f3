/**
 * Chooses the interface language and starts loading its translation tables; drawing never waits
 * for it. Every text of this build is English, so there is nothing to load yet.
 */
export function startLanguage(): void {}
