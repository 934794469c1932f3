import { createBatchLoader } from './batchLoader';
import { checkActiveWorkspaceMembersBatch, getUsersInfoBatch } from './workspaceApi';
import type { ContactMembership, UserProfile } from './workspaceRecords';

export const USER_INFO_BATCH_SIZE = 50;
export const CONTACT_MEMBERSHIP_BATCH_SIZE = 100;

const NOT_A_MEMBER: ContactMembership = Object.freeze({ isMember: false, role: '' });

/** Profiles by id; null for a person the service does not show. */
export const userInfoLoader = createBatchLoader<string, UserProfile | null>({
  maxBatchSize: USER_INFO_BATCH_SIZE,
  batch: async (ids) => {
    const users = await getUsersInfoBatch(ids);
    return ids.map((id) => users[id] ?? null);
  },
});

/** Whether each person is in the active workspace, and with which role. */
export const contactMembershipLoader = createBatchLoader<string, ContactMembership>({
  maxBatchSize: CONTACT_MEMBERSHIP_BATCH_SIZE,
  batch: async (ids) => {
    const found = await checkActiveWorkspaceMembersBatch(ids);
    return ids.map((id) => found[id] ?? NOT_A_MEMBER);
  },
});
