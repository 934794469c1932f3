import type { IconName } from '../ui/icons';
import {
  SETTINGS_ACCOUNT_ROUTE,
  SETTINGS_CONNECTORS_ROUTE,
  SETTINGS_PEOPLE_ROUTE,
  SETTINGS_PREFERENCES_ROUTE,
  SETTINGS_WORKSPACE_ROUTE,
} from './routes';

export interface SettingsEntry {
  key: 'account' | 'preferences' | 'people' | 'connectors' | 'workspace';
  /** English title; `titleKey` (namespace "settings") translates it. */
  title: string;
  titleKey: string;
  route: string;
  icon: IconName;
}

/** The settings screens in the order the settings list shows them. */
export const SETTINGS_ORDERED: readonly SettingsEntry[] = [
  {
    key: 'account',
    title: 'Account',
    titleKey: 'entries.account',
    route: SETTINGS_ACCOUNT_ROUTE,
    icon: 'user',
  },
  {
    key: 'preferences',
    title: 'Preferences',
    titleKey: 'entries.preferences',
    route: SETTINGS_PREFERENCES_ROUTE,
    icon: 'settings',
  },
  {
    key: 'people',
    title: 'People',
    titleKey: 'entries.people',
    route: SETTINGS_PEOPLE_ROUTE,
    icon: 'group',
  },
  {
    key: 'connectors',
    title: 'Connected apps',
    titleKey: 'entries.connectors',
    route: SETTINGS_CONNECTORS_ROUTE,
    icon: 'integration',
  },
  {
    key: 'workspace',
    title: 'Workspace',
    titleKey: 'entries.workspace',
    route: SETTINGS_WORKSPACE_ROUTE,
    icon: 'space',
  },
];
