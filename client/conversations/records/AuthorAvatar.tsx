import { Avatar, type AvatarSize } from '../../core/ui';
import { useUserInfo } from '../../workspace/profileCache';
import { AGENT_DISPLAY_NAME, isAgentUserId } from '../messages/agentIdentity';

/** The picture of a message's author: the agent's mark, or the person's profile picture. */
export function AuthorAvatar({
  userId,
  userName,
  userEmail,
  size = 'md',
}: {
  userId?: string | null;
  userName?: string;
  userEmail?: string;
  size?: AvatarSize;
}) {
  const agent = isAgentUserId(userId);
  const profile = useUserInfo(agent ? null : userId).data;
  if (agent) return <Avatar name={AGENT_DISPLAY_NAME} mark="agent" size={size} />;
  return (
    <Avatar
      name={profile?.name || userName}
      email={profile?.email ?? userEmail}
      picture={profile?.picture}
      size={size}
    />
  );
}
