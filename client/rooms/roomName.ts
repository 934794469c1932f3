import type { Translate } from './translate';

/** Longest room name a person may give, counted after trimming. */
export const MAX_NAME_LENGTH = 30;
/** The name field stops typing here, so a pasted text can still be trimmed into range. */
export const NAME_INPUT_MAX_LENGTH = 50;

const CONSECUTIVE_WHITE_SPACE = /\s{2,}/;
const ALLOWED_CHARACTERS = /^[A-Za-z0-9\s\-_[\]%&$@?(){}#]*$/;

export type RoomNameProblem =
  'unchanged' | 'required' | 'tooLong' | 'consecutiveSpaces' | 'invalidCharacters';

/**
 * The first rule a typed name breaks, or null when it may be sent (trimmed). A rename that only
 * adds white space around the old name is no change either, since the trimmed text is sent.
 */
export function findRoomNameProblem(
  name: string,
  existingName?: string | null,
): RoomNameProblem | null {
  const trimmed = name.trim();
  if (existingName != null && trimmed === existingName.trim()) return 'unchanged';
  if (trimmed === '') return 'required';
  if (trimmed.length > MAX_NAME_LENGTH) return 'tooLong';
  if (CONSECUTIVE_WHITE_SPACE.test(name)) return 'consecutiveSpaces';
  if (!ALLOWED_CHARACTERS.test(name)) return 'invalidCharacters';
  return null;
}

/** The text to show under the name field, or null when the name is fine. */
export function validateRoomName(
  t: Translate,
  name: string,
  existingName?: string | null,
): string | null {
  switch (findRoomNameProblem(name, existingName)) {
    case 'unchanged':
      return t('translation:roomName.unchanged');
    case 'required':
      return t('translation:roomName.required');
    case 'tooLong':
      return t('translation:roomName.tooLong', { maxLength: MAX_NAME_LENGTH });
    case 'consecutiveSpaces':
      return t('translation:roomName.consecutiveSpaces');
    case 'invalidCharacters':
      return t('translation:roomName.invalidCharacters');
    case null:
      return null;
  }
}
