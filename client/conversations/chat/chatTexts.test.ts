import { describe, expect, it } from 'vitest';
import { translateChats, typingIndicatorText } from './chatTexts';

describe('typing indicator', () => {
  it.each([
    [[], ''],
    [['Ada'], 'Ada is typing'],
    [['Ada', 'Bo'], 'Ada and Bo are typing'],
    [['Ada', 'Bo', 'Cy'], 'Multiple users are typing'],
  ])('%j reads %j', (names, text) => {
    expect(typingIndicatorText(names, translateChats)).toBe(text);
  });
});
