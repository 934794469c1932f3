export const SETTINGS_ROW_STYLE = { display: 'flex', flexDirection: 'column', gap: 4 } as const;
export const SETTINGS_CAPTION_STYLE = { fontSize: 12, opacity: 0.7 } as const;
