import { ESpecialMention } from './mentionMarkup';

/** A mentioned person who is not in the room, as the add-to-room dialog takes them. */
export interface OutsidePerson {
  /** The user id; for a contact without an account, its e-mail. */
  id: string;
  name: string;
  email?: string;
  kind: 'workspace' | 'contact';
}

export interface ContactMatch {
  linkedUserId?: string;
  linkedName?: string;
  name?: string;
  email?: string;
}

export interface MentionLookupDeps {
  /** Whether the person is in the room; a failed look-up counts as a member (nothing to offer). */
  isRoomMember(userId: string): Promise<boolean>;
  /** Active workspace members matching a name. */
  searchWorkspaceMembers(name: string): Promise<{ id: string; name: string; email?: string }[]>;
  /** The user's contacts matching a name; absent where contacts cannot be searched. */
  searchContacts?(name: string): Promise<ContactMatch[]>;
  /** The agent's id: mentioning it never asks to add it. */
  agentUserId: string;
}

const SPECIAL: ReadonlySet<string> = new Set(Object.values(ESpecialMention));

async function settled<T>(promise: Promise<T>): Promise<T | null> {
  try {
    return await promise;
  } catch {
    return null;
  }
}

/**
 * Finds the mentioned people a send left outside the room: first among the workspace's active
 * members (searched by the mentioned name, matched by id), then among the user's contacts
 * (matched by linked user id or e-mail). Failed searches are skipped. The same set of people is
 * not looked up twice in a row, so sending several messages to the same person asks once.
 */
export class MentionedPeopleLookup {
  private lastAsked: string | null = null;

  constructor(private readonly deps: MentionLookupDeps) {}

  async lookUp(mentions: readonly { name: string; id: string }[]): Promise<OutsidePerson[]> {
    const people = mentions.filter(
      (m) => !SPECIAL.has(m.id) && m.id !== this.deps.agentUserId && m.id.trim() !== '',
    );
    if (people.length === 0) return [];
    const asked = people
      .map((m) => m.id)
      .sort()
      .join('\n');
    if (asked === this.lastAsked) return [];
    this.lastAsked = asked;

    const found: OutsidePerson[] = [];
    const emails = new Set<string>();
    for (const person of people) {
      const member = await settled(this.deps.isRoomMember(person.id));
      if (member !== false) continue;
      const inWorkspace = await settled(this.deps.searchWorkspaceMembers(person.name));
      const workspaceMatch = inWorkspace?.find((row) => row.id === person.id);
      if (workspaceMatch) {
        found.push({
          id: workspaceMatch.id,
          name: workspaceMatch.name || person.name,
          ...(workspaceMatch.email ? { email: workspaceMatch.email } : {}),
          kind: 'workspace',
        });
        continue;
      }
      if (!this.deps.searchContacts) continue;
      const contacts = await settled(this.deps.searchContacts(person.name));
      const wanted = person.id.toLowerCase();
      const contact = contacts?.find(
        (row) => row.linkedUserId === person.id || row.email?.toLowerCase() === wanted,
      );
      if (!contact) continue;
      const email = contact.email?.toLowerCase();
      if (email && emails.has(email)) continue;
      if (email) emails.add(email);
      const id = contact.linkedUserId ?? contact.email;
      if (!id) continue;
      found.push({
        id,
        name: contact.linkedName || contact.name || contact.email || person.name,
        ...(contact.email ? { email: contact.email } : {}),
        kind: 'contact',
      });
    }
    return found;
  }
}
