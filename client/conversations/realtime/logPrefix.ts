export const LOG_PREFIX = '[RealtimeSocket]';
