import { describe, expect, it, vi } from 'vitest';
import {
  browserSpeechRecognizer,
  Dictation,
  type RecognitionHandlers,
  type SpeechRecognizer,
} from './dictation';

function fakeRecognizer() {
  let handlers: RecognitionHandlers | null = null;
  const languages: string[] = [];
  const recognizer: SpeechRecognizer = {
    start(language, h) {
      languages.push(language);
      handlers = h;
      return { stop: () => h.onEnd(), abort: () => h.onEnd() };
    },
  };
  return { recognizer, languages, heard: () => handlers! };
}

function dictation() {
  const fake = fakeRecognizer();
  const onDone = vi.fn();
  const onFailure = vi.fn();
  return {
    ...fake,
    onDone,
    onFailure,
    engine: new Dictation(fake.recognizer, { onDone, onFailure }),
  };
}

describe('Dictation', () => {
  it.each([
    ['finished: phrases go on a new line', 'Notes', 'finish', 'Notes\nbuy milk and eggs'],
    ['finished in an empty box', '', 'finish', 'buy milk and eggs'],
    ['cancelled: the text as before', 'Notes', 'cancel', 'Notes'],
  ] as const)('%s', (_name, before, how, expected) => {
    const { engine, heard, onDone, languages } = dictation();
    engine.start(before, 'de-DE');
    expect(engine.getStatus()).toBe('recording');
    heard().onPhrases(['buy milk'], ' and eggs ');
    engine[how]();
    expect(onDone).toHaveBeenCalledWith(expected);
    expect(engine.getStatus()).toBe('idle');
    expect(languages).toEqual(['de-DE']);
  });

  it('a refused microphone reports the failure and restores the text', () => {
    const { engine, heard, onDone, onFailure } = dictation();
    engine.start('Draft', 'en');
    heard().onPhrases(['half'], '');
    heard().onError('denied');
    heard().onEnd();
    expect(onFailure).toHaveBeenCalledWith('denied');
    expect(onDone).toHaveBeenCalledTimes(1);
    expect(onDone).toHaveBeenCalledWith('Draft');
  });

  it('finds no recogniser where the web view has none', () => {
    expect(browserSpeechRecognizer({})).toBeNull();
    class Recognition {}
    expect(browserSpeechRecognizer({ webkitSpeechRecognition: Recognition })).not.toBeNull();
  });
});
