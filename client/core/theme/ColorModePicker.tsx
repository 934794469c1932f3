import { useSyncExternalStore, type ChangeEvent } from 'react';
import { useTranslation } from '../i18n/useTranslation';
import { ColorModeStore, type ColorModePreference } from '../stores/colorModeStore';
import { Select } from '../ui/Field';

const SYSTEM = 'system';

/** Light, dark or the system's choice; applies at once and is kept per user. */
export function ColorModePicker() {
  const { t } = useTranslation('settings');
  const preference = useSyncExternalStore(ColorModeStore.subscribe, ColorModeStore.get);
  const choose = (event: ChangeEvent<HTMLSelectElement>) => {
    const value = event.target.value;
    const next: ColorModePreference = value === 'light' || value === 'dark' ? value : null;
    ColorModeStore.set(next);
  };
  return (
    <Select
      data-testid="color-mode-picker"
      aria-label={t('appearance.title', 'Appearance')}
      value={preference ?? SYSTEM}
      onChange={choose}
    >
      <option value={SYSTEM}>{t('appearance.system', 'Same as device')}</option>
      <option value="light">{t('appearance.light', 'Light')}</option>
      <option value="dark">{t('appearance.dark', 'Dark')}</option>
    </Select>
  );
}
