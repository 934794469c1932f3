/** Why a recogniser stopped early. */
export type DictationFailure = 'denied' | 'failed';

export interface RecognitionHandlers {
  /** Every phrase so far: the final ones and the one still being heard. */
  onPhrases(finalPhrases: readonly string[], interim: string): void;
  onEnd(): void;
  onError(failure: DictationFailure): void;
}

/** A running recognition. */
export interface RecognitionRun {
  /** Ends it, keeping what was heard (onEnd follows). */
  stop(): void;
  /** Ends it and drops what was heard (onEnd follows). */
  abort(): void;
}

/** Speech recognition as the message box needs it; tests pass a fake. */
export interface SpeechRecognizer {
  start(language: string, handlers: RecognitionHandlers): RecognitionRun;
}

export type DictationStatus = 'idle' | 'recording';

/**
 * One dictation in the message box: remembers the text from before, and when recognition ends
 * hands back that text with the heard phrases on a new line. Cancelling restores the text as it
 * was and discards the phrases.
 */
export class Dictation {
  private run: RecognitionRun | null = null;
  private status: DictationStatus = 'idle';
  private readonly listeners = new Set<() => void>();

  constructor(
    private readonly recognizer: SpeechRecognizer,
    private readonly callbacks: {
      /** The text to put in the box when dictation ends (or is cancelled). */
      onDone(text: string): void;
      onFailure(failure: DictationFailure): void;
    },
  ) {}

  getStatus = (): DictationStatus => this.status;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  start(textBefore: string, language: string): void {
    if (this.run) return;
    let phrases: readonly string[] = [];
    let interim = '';
    let cancelled = false;
    let ended = false;
    const finish = () => {
      if (ended) return;
      ended = true;
      this.run = null;
      this.setStatus('idle');
      const heard = [...phrases, interim]
        .map((phrase) => phrase.trim())
        .filter(Boolean)
        .join(' ');
      if (cancelled || heard === '') {
        this.callbacks.onDone(textBefore);
        return;
      }
      this.callbacks.onDone(textBefore === '' ? heard : `${textBefore}\n${heard}`);
    };
    const run = this.recognizer.start(language, {
      onPhrases: (finals, now) => {
        phrases = finals;
        interim = now;
      },
      onEnd: finish,
      onError: (failure) => {
        cancelled = true;
        this.callbacks.onFailure(failure);
        finish();
      },
    });
    this.run = {
      stop: () => run.stop(),
      abort: () => {
        cancelled = true;
        run.abort();
      },
    };
    if (!ended) this.setStatus('recording');
  }

  /** Stops listening and keeps what was heard. */
  finish(): void {
    this.run?.stop();
  }

  /** Stops listening and restores the text from before. */
  cancel(): void {
    this.run?.abort();
  }

  private setStatus(status: DictationStatus): void {
    this.status = status;
    for (const listener of this.listeners) listener();
  }
}

interface BrowserRecognitionResult {
  readonly isFinal: boolean;
  readonly 0: { readonly transcript: string };
}

interface BrowserRecognition {
  lang: string;
  continuous: boolean;
  interimResults: boolean;
  onresult: ((event: { results: ArrayLike<BrowserRecognitionResult> }) => void) | null;
  onerror: ((event: { error: string }) => void) | null;
  onend: (() => void) | null;
  start(): void;
  stop(): void;
  abort(): void;
}

type RecognitionConstructor = new () => BrowserRecognition;

/** The web view's speech recognition, or null where it has none (WebKitGTK builds usually). */
export function browserSpeechRecognizer(
  scope: Record<string, unknown> = globalThis as unknown as Record<string, unknown>,
): SpeechRecognizer | null {
  const Recognition = (scope.SpeechRecognition ?? scope.webkitSpeechRecognition) as
    RecognitionConstructor | undefined;
  if (typeof Recognition !== 'function') return null;
  return {
    start(language, handlers) {
      const recognition = new Recognition();
      recognition.lang = language;
      recognition.continuous = true;
      recognition.interimResults = true;
      recognition.onresult = (event) => {
        const finals: string[] = [];
        let interim = '';
        for (const result of Array.from(event.results)) {
          if (result.isFinal) finals.push(result[0].transcript);
          else interim += result[0].transcript;
        }
        handlers.onPhrases(finals, interim);
      };
      recognition.onerror = (event) =>
        handlers.onError(
          event.error === 'not-allowed' || event.error === 'service-not-allowed'
            ? 'denied'
            : 'failed',
        );
      recognition.onend = () => handlers.onEnd();
      try {
        recognition.start();
      } catch {
        queueMicrotask(() => {
          handlers.onError('failed');
        });
      }
      return { stop: () => recognition.stop(), abort: () => recognition.abort() };
    },
  };
}
