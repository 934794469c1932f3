/** Where a person stands relative to the room. */
export type MentionCandidateKind = 'member' | 'workspace' | 'contact';

export interface MentionCandidate {
  id: string;
  name: string;
  handle?: string;
  email?: string;
  avatarUrl?: string;
  kind: MentionCandidateKind;
}

const ENVELOPE_KEYS = ['users', 'results', 'candidates', 'mentions', 'members'];

function text(record: Record<string, unknown>, ...keys: string[]): string | undefined {
  for (const key of keys) {
    const value = record[key];
    if (typeof value === 'string' && value.trim() !== '') return value;
  }
  return undefined;
}

function kindOf(value: unknown): MentionCandidateKind {
  if (value === 'WS') return 'workspace';
  if (value === 'CONTACT') return 'contact';
  return 'member';
}

/**
 * The people of a mention search answer. The answer's envelope and field names are read
 * leniently (a list, or a list under one of the usual keys; snake or camel case), and rows
 * without an id are skipped.
 */
export function readMentionCandidates(answer: unknown): MentionCandidate[] {
  let rows: unknown = answer;
  if (!Array.isArray(rows) && typeof rows === 'object' && rows !== null) {
    const envelope = rows as Record<string, unknown>;
    rows = ENVELOPE_KEYS.map((key) => envelope[key]).find(Array.isArray) ?? [];
  }
  if (!Array.isArray(rows)) return [];
  const candidates: MentionCandidate[] = [];
  for (const row of rows) {
    if (typeof row !== 'object' || row === null) continue;
    const record = row as Record<string, unknown>;
    const id = text(record, 'id', 'user_id', 'userId');
    if (!id) continue;
    const email = text(record, 'email');
    const handle = text(record, 'username', 'handle');
    const avatarUrl = text(record, 'avatar_url', 'avatarUrl', 'picture');
    candidates.push({
      id,
      name: text(record, 'name', 'display_name', 'displayName') ?? handle ?? email ?? id,
      ...(handle ? { handle } : {}),
      ...(email ? { email } : {}),
      ...(avatarUrl ? { avatarUrl } : {}),
      kind: kindOf(record.type ?? record.result_type ?? record.resultType),
    });
  }
  return candidates;
}
