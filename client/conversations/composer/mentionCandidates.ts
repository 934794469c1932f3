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

function text(record: Record<string, unknown>, key: string): string | undefined {
  const value = record[key];
  return typeof value === 'string' && value.trim() !== '' ? value : undefined;
}

const KINDS: Readonly<Record<string, MentionCandidateKind>> = {
  MEMBER: 'member',
  WS: 'workspace',
  CONTACT: 'contact',
};

/**
 * The people of a mention search answer (camel-cased on arrival):
 * `{ candidates: [{ id, name, handle, email, picture, resultType }] }`, where `resultType` is
 * "MEMBER" (in the room), "WS" (in the workspace, not the room) or "CONTACT". Rows without an id
 * and rows of an unknown result type are skipped; a missing name falls back to the handle, the
 * e-mail, then the id.
 */
export function readMentionCandidates(answer: unknown): MentionCandidate[] {
  if (typeof answer !== 'object' || answer === null) return [];
  const rows = (answer as { candidates?: unknown }).candidates;
  if (!Array.isArray(rows)) return [];
  const candidates: MentionCandidate[] = [];
  for (const row of rows) {
    if (typeof row !== 'object' || row === null) continue;
    const record = row as Record<string, unknown>;
    const id = text(record, 'id');
    const kind = KINDS[text(record, 'resultType') ?? 'MEMBER'];
    if (!id || !kind) continue;
    const email = text(record, 'email');
    const handle = text(record, 'handle');
    const avatarUrl = text(record, 'picture');
    candidates.push({
      id,
      name: text(record, 'name') ?? handle ?? email ?? id,
      ...(handle ? { handle } : {}),
      ...(email ? { email } : {}),
      ...(avatarUrl ? { avatarUrl } : {}),
      kind,
    });
  }
  return candidates;
}
