/** Values fixed when the client is built; the version is the client's own when no host gives one. */
export const APP_NAME = 'Nimbrel';
export const APP_SLUG = 'nimbrel';
export const APP_VERSION = '1.138.0';
export const APP_URL_SCHEME = 'nimbrel';
