import { FeatureFlagsStore } from '../stores/namedStores';

/** Preview features. Every flag reads false for anyone outside the maker's staff. */
export enum EFeatureFlag {
  EnableAutomation = 'EnableAutomation',
  EnableConnectors = 'EnableConnectors',
  EnableContentEditing = 'EnableContentEditing',
  EnableDevMode = 'EnableDevMode',
  EnableLiveChat = 'EnableLiveChat',
}

export type FeatureFlags = Record<EFeatureFlag, boolean>;

export const DEFAULT_FEATURE_FLAGS: Readonly<FeatureFlags> = Object.freeze({
  [EFeatureFlag.EnableAutomation]: false,
  [EFeatureFlag.EnableConnectors]: true,
  [EFeatureFlag.EnableContentEditing]: false,
  [EFeatureFlag.EnableDevMode]: false,
  [EFeatureFlag.EnableLiveChat]: false,
});

export function getDefaultFeatureFlags(): FeatureFlags {
  return { ...DEFAULT_FEATURE_FLAGS };
}

export interface FeatureFlagContent {
  name: string;
  description: string;
  showInDialog: boolean;
  /** Keys of the name and description in the "settings" tables. */
  nameKey: string;
  descriptionKey: string;
}

function content(
  flag: EFeatureFlag,
  name: string,
  description: string,
  showInDialog: boolean,
): FeatureFlagContent {
  return {
    name,
    description,
    showInDialog,
    nameKey: `featureFlags.${flag}.name`,
    descriptionKey: `featureFlags.${flag}.description`,
  };
}

export const FEATURE_FLAGS_CONTENT: Readonly<Record<EFeatureFlag, FeatureFlagContent>> = {
  [EFeatureFlag.EnableAutomation]: content(
    EFeatureFlag.EnableAutomation,
    'Enable Automation',
    'Show Tasks and Runs options in threads and channels',
    false,
  ),
  [EFeatureFlag.EnableConnectors]: content(
    EFeatureFlag.EnableConnectors,
    'Enable Connectors',
    'Enable data source connectors',
    true,
  ),
  [EFeatureFlag.EnableContentEditing]: content(
    EFeatureFlag.EnableContentEditing,
    'Enable Content Editing',
    'Allow editing documents and slides',
    true,
  ),
  [EFeatureFlag.EnableDevMode]: content(
    EFeatureFlag.EnableDevMode,
    'Enable Dev Mode',
    'See hidden UI, logs, and other developer tools',
    true,
  ),
  [EFeatureFlag.EnableLiveChat]: content(
    EFeatureFlag.EnableLiveChat,
    'Enable Live',
    'Enable video and audio chat with AI',
    true,
  ),
};

const FLAG_NAMES: ReadonlySet<string> = new Set(Object.values(EFeatureFlag));

export function isFeatureFlag(name: unknown): name is EFeatureFlag {
  return typeof name === 'string' && FLAG_NAMES.has(name);
}

/** Only known flags with boolean values survive; names from older or newer builds are dropped. */
export function filterFeatureFlags(value: unknown): Partial<FeatureFlags> {
  const result: Partial<FeatureFlags> = {};
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return result;
  for (const [name, flagValue] of Object.entries(value)) {
    if (isFeatureFlag(name) && typeof flagValue === 'boolean') result[name] = flagValue;
  }
  return result;
}

/** The stored choices filled in with defaults; the defaults alone when nothing is stored. */
export function resolveFeatureFlags(stored: unknown): FeatureFlags {
  return { ...DEFAULT_FEATURE_FLAGS, ...filterFeatureFlags(stored) };
}

export function readFeatureFlags(): FeatureFlags {
  return resolveFeatureFlags(FeatureFlagsStore.get());
}

export function updateFeatureFlags(flags: Partial<Record<string, boolean>>): void {
  FeatureFlagsStore.set(filterFeatureFlags(flags));
}

export function updateFeatureFlag(name: string, value: boolean): void {
  if (!isFeatureFlag(name)) return;
  const stored = FeatureFlagsStore.get();
  const current = stored === undefined ? getDefaultFeatureFlags() : filterFeatureFlags(stored);
  FeatureFlagsStore.set({ ...current, [name]: value });
}

/** A staff address: it ends with "@" and the internal domain (letter case ignored). */
export function isInternalEmail(email: unknown, domain: string): boolean {
  if (typeof email !== 'string' || email === '' || domain === '') return false;
  return email.toLowerCase().endsWith(`@${domain.toLowerCase()}`);
}

/** Staff get what they stored (or the default); everyone else gets false for every flag. */
export function isFeatureFlagEnabled(
  flag: EFeatureFlag,
  isInternalUser: boolean,
  stored: unknown,
): boolean {
  if (!isInternalUser) return false;
  return resolveFeatureFlags(stored)[flag];
}
