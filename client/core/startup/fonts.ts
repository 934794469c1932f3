import interUrl from '@fontsource-variable/inter/files/inter-latin-wght-normal.woff2?url';
import interItalicUrl from '@fontsource-variable/inter/files/inter-latin-wght-italic.woff2?url';
import robotoMonoUrl from '@fontsource-variable/roboto-mono/files/roboto-mono-latin-wght-normal.woff2?url';
import robotoMonoItalicUrl from '@fontsource-variable/roboto-mono/files/roboto-mono-latin-wght-italic.woff2?url';

export interface AppFont {
  family: string;
  url: string;
  style: 'normal' | 'italic';
}

/**
 * The four families the interface is drawn with. Italics are families of their own so text never
 * falls back to a synthesised slant while the italic file is missing.
 */
export const APP_FONTS: readonly AppFont[] = [
  { family: 'Inter', url: interUrl, style: 'normal' },
  { family: 'InterItalic', url: interItalicUrl, style: 'italic' },
  { family: 'RobotoMono', url: robotoMonoUrl, style: 'normal' },
  { family: 'RobotoMonoItalic', url: robotoMonoItalicUrl, style: 'italic' },
];

export class FontLoadError extends Error {
  constructor(family: string, cause: unknown) {
    super(`The font "${family}" could not be loaded`, { cause });
    this.name = 'FontLoadError';
  }
}

/** Loads every font and makes it usable by the document; rejects with the first failure. */
export async function loadAppFonts(
  fonts: readonly AppFont[] = APP_FONTS,
  fontSet: FontFaceSet = document.fonts,
): Promise<void> {
  await Promise.all(
    fonts.map(async ({ family, url, style }) => {
      const face = new FontFace(family, `url("${url}") format("woff2")`, {
        style,
        weight: '100 900',
        display: 'block',
      });
      try {
        await face.load();
      } catch (cause) {
        throw new FontLoadError(family, cause);
      }
      fontSet.add(face);
    }),
  );
}
