/**
 * Runs the identity provider's stored-session migration and restores the active account's stored
 * session into the provider's cache. Nothing to do until accounts exist in this build.
 */
export function restoreIdentityProviderSession(): void {}
