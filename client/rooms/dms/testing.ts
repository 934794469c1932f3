import type { Recipient } from './recipients';

/** A workspace member chosen as a recipient, named after its id. */
export const recipient = (id: string): Recipient => ({
  id,
  name: id,
  email: `${id}@acme.test`,
  role: 'MEMBER',
  picture: null,
  joinedAt: null,
  status: 'active',
});
