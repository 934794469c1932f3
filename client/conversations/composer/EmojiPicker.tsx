import { useEffect, useRef } from 'react';
import { useLanguage } from '../../core/i18n/LanguageProvider';
import { useColorScheme } from '../../core/theme/ColorModeProvider';
import { useLatestValue } from '../useLatestValue';
import styles from './Composer.module.css';

// The picker's own texts in the app's languages, loaded with it; English is built in.
const PICKER_TEXTS: Readonly<Record<string, () => Promise<{ default: unknown }>>> = {
  de: () => import('@emoji-mart/data/i18n/de.json'),
  es: () => import('@emoji-mart/data/i18n/es.json'),
  fr: () => import('@emoji-mart/data/i18n/fr.json'),
  ja: () => import('@emoji-mart/data/i18n/ja.json'),
  'zh-CN': () => import('@emoji-mart/data/i18n/zh.json'),
  'zh-TW': () => import('@emoji-mart/data/i18n/zh.json'),
};

interface EmojiPickerProps {
  label: string;
  onPick(emoji: string): void;
  onClose(): void;
}

interface PickedEmoji {
  native?: string;
}

/**
 * The emoji picker above the message box. The picker and its data (a few hundred kilobytes) load
 * the first time it opens. Escape or a click outside closes it.
 */
export function EmojiPicker({ label, onPick, onClose }: EmojiPickerProps) {
  const host = useRef<HTMLDivElement>(null);
  const scheme = useColorScheme();
  const { language } = useLanguage();
  const callbacks = useLatestValue({ onPick, onClose });

  useEffect(() => {
    let disposed = false;
    let picker: HTMLElement | null = null;
    void Promise.all([import('emoji-mart'), import('@emoji-mart/data')]).then(
      async ([{ Picker }, { default: data }]) => {
        if (disposed || !host.current) return;
        const texts = PICKER_TEXTS[language];
        const i18n = texts ? (await texts()).default : undefined;
        if (disposed || !host.current) return;
        picker = new Picker({
          data,
          ...(i18n ? { i18n } : {}),
          theme: scheme,
          autoFocus: true,
          previewPosition: 'none',
          skinTonePosition: 'search',
          onEmojiSelect: (emoji: PickedEmoji) => {
            if (emoji.native) callbacks.get().onPick(emoji.native);
          },
        }) as unknown as HTMLElement;
        host.current.append(picker);
      },
    );
    return () => {
      disposed = true;
      picker?.remove();
    };
  }, [scheme, language, callbacks]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') callbacks.get().onClose();
    };
    const onPointer = (event: PointerEvent) => {
      if (host.current && !event.composedPath().includes(host.current)) {
        callbacks.get().onClose();
      }
    };
    document.addEventListener('keydown', onKey, true);
    document.addEventListener('pointerdown', onPointer, true);
    return () => {
      document.removeEventListener('keydown', onKey, true);
      document.removeEventListener('pointerdown', onPointer, true);
    };
  }, [callbacks]);

  return (
    <div
      ref={host}
      className={styles.emojiPicker}
      role="dialog"
      aria-label={label}
      data-testid="composer-emoji-picker"
    />
  );
}
