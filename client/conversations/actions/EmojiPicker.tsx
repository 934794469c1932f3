import data from '@emoji-mart/data';
import Picker from '@emoji-mart/react';
import { useColorScheme } from '../../core/theme/ColorModeProvider';

/** The full emoji picker; `onSelect` receives the chosen emoji's text. */
export default function EmojiPicker({ onSelect }: { onSelect(emoji: string): void }) {
  const scheme = useColorScheme();
  return (
    <Picker
      data={data}
      theme={scheme}
      previewPosition="none"
      skinTonePosition="search"
      onEmojiSelect={(emoji: { native?: string }) => emoji.native && onSelect(emoji.native)}
    />
  );
}
