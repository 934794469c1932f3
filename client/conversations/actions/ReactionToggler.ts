import type { ReactionEntry } from '../messages/messageRecord';
import { hasReacted } from './reactions';

type ReactionMap = Record<string, ReactionEntry>;

export interface ReactionEnvironment {
  currentUserId: string | undefined;
  read(roomId: string, messageId: string): ReactionMap | undefined;
  write(roomId: string, messageId: string, reactions: ReactionMap): void;
  addReaction(roomId: string, messageId: string, emoji: string): Promise<ReactionMap>;
  removeReaction(roomId: string, messageId: string, emoji: string): Promise<ReactionMap>;
  log(text: string, error: unknown): void;
}

/**
 * Choosing an emoji adds the user's reaction, or removes it when they already reacted with it;
 * the service's answer replaces the message's reactions. One request per message and emoji is in
 * flight: a second press while the first is on its way is dropped, so a quick double press never
 * sends the same decision twice.
 */
export class ReactionToggler {
  private readonly inFlight = new Set<string>();

  constructor(private readonly env: ReactionEnvironment) {}

  async toggle(roomId: string, messageId: string, emoji: string): Promise<void> {
    const key = `${roomId}\u0000${messageId}\u0000${emoji}`;
    if (this.inFlight.has(key) || !this.env.currentUserId) return;
    this.inFlight.add(key);
    const remove = hasReacted(this.env.read(roomId, messageId), emoji, this.env.currentUserId);
    try {
      const reactions = remove
        ? await this.env.removeReaction(roomId, messageId, emoji)
        : await this.env.addReaction(roomId, messageId, emoji);
      this.env.write(roomId, messageId, reactions);
    } catch (error) {
      this.env.log(remove ? 'Failed to remove reaction:' : 'Failed to add reaction:', error);
    } finally {
      this.inFlight.delete(key);
    }
  }
}
