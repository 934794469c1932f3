// What other features use of DMs: finding or opening the DM of a set of people, and starting one.
export { findDmInLayout, getCanonicalDmName, indexDmsByCanonicalName } from './canonicalDmName';
export { deleteLandingDMAndForget, getLandingDMForAction } from './landingDm';
export {
  getDMRoute,
  openOrCreateDM,
  type OpenOrCreateDMEnvironment,
  type OpenOrCreateDMOptions,
  type OpenOrCreateDMResult,
} from './openOrCreateDM';
export { isPendingRecipient, MAX_RECIPIENTS, pendingRecipient, type Recipient } from './recipients';
export { RecipientsProvider, useRecipients, useRecipientsStore } from './RecipientsProvider';
export {
  useOpenDMFromPerson,
  useOpenOrCreateDM,
  useOpenOrCreateDMEnvironment,
  useStartNewDM,
  type DMPerson,
} from './useDMActions';
