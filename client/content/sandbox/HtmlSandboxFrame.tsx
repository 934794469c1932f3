import {
  forwardRef,
  useEffect,
  useImperativeHandle,
  useRef,
  useState,
  type CSSProperties,
} from 'react';
import { useTranslation } from '../../core/i18n/useTranslation';
import { inlineFileSpaceImages } from './inlineFileSpaceImages';
import { buildSandboxDocument } from './sandboxDocument';
import {
  FLUSH_MESSAGE_TYPE,
  isChangeMessage,
  isReadyMessage,
  SANDBOX_DOCUMENT_TYPE,
} from './sandboxMessages';
import { resolveSandboxPageUrl } from './sandboxUrl';
import styles from './HtmlSandboxFrame.module.css';

export const HTML_PREVIEW_DEFAULT_FRAME_MIN_HEIGHT = 320;

export interface HtmlSandboxFrameProps {
  /** The page's HTML as the agent wrote it. */
  html: string;
  /** Make the page editable in place; its edits arrive through `onChange`. */
  editable?: boolean;
  onChange?: (html: string) => void;
  /** Every other message the page sends. */
  onMessage?: (data: unknown) => void;
  /** Fill the container instead of taking the minimum height. */
  fillContainer?: boolean;
  /** A fixed height in pixels. */
  height?: number;
  /** The sandbox page's address; resolved from the platform and settings by default. */
  sandboxUrl?: string;
}

export interface HtmlSandboxFrameHandle {
  /** Asks an editable page for its document now. */
  flush(): void;
}

/**
 * Runs agent-made HTML in a frame sandboxed to scripts only, on an origin other than the app's:
 * the page has no access to the app's origin, storage, bridge or token, cannot navigate the app
 * or open windows, and reaches the app only through messages, which are accepted from this
 * frame's own window alone.
 */
export const HtmlSandboxFrame = forwardRef<HtmlSandboxFrameHandle, HtmlSandboxFrameProps>(
  function HtmlSandboxFrame(
    { html, editable = false, onChange, onMessage, fillContainer, height, sandboxUrl },
    ref,
  ) {
    const { t } = useTranslation('messages');
    const frame = useRef<HTMLIFrameElement>(null);
    // Counts prepared documents; 0 until the first is ready.
    const [version, setVersion] = useState(0);
    const documentRef = useRef<string | undefined>(undefined);
    const handlers = useRef({ onChange, onMessage });
    handlers.current = { onChange, onMessage };
    const pageUrl = sandboxUrl ?? resolveSandboxPageUrl();

    useEffect(() => {
      const controller = new AbortController();
      void inlineFileSpaceImages(html, { signal: controller.signal }).then(
        (inlined) => {
          const built = buildSandboxDocument(inlined, { editable });
          documentRef.current = built;
          setVersion((previous) => previous + 1);
        },
        () => undefined,
      );
      return () => controller.abort();
    }, [html, editable]);

    useEffect(() => {
      const onWindowMessage = (event: MessageEvent) => {
        const own = frame.current?.contentWindow;
        if (!own || event.source !== own) return;
        if (isReadyMessage(event.data)) {
          // The page (re)loaded: hand it the current document.
          if (documentRef.current !== undefined) {
            own.postMessage({ type: SANDBOX_DOCUMENT_TYPE, html: documentRef.current }, '*');
          }
          return;
        }
        if (isChangeMessage(event.data)) handlers.current.onChange?.(event.data.html);
        else handlers.current.onMessage?.(event.data);
      };
      window.addEventListener('message', onWindowMessage);
      return () => window.removeEventListener('message', onWindowMessage);
    }, []);

    useImperativeHandle(ref, () => ({
      flush() {
        frame.current?.contentWindow?.postMessage({ type: FLUSH_MESSAGE_TYPE }, '*');
      },
    }));

    if (!pageUrl) {
      return <div className={styles.unavailable}>{t('content.htmlPreviewUnavailable')}</div>;
    }
    const style: CSSProperties | undefined = height !== undefined ? { height } : undefined;
    return (
      <iframe
        // A new document needs a fresh sandbox page: the old one has become the previous page.
        key={version}
        ref={frame}
        src={version > 0 ? pageUrl : undefined}
        title={t('content.htmlPreview')}
        sandbox="allow-scripts"
        allow="fullscreen"
        allowFullScreen
        referrerPolicy="no-referrer"
        className={fillContainer ? styles.fill : styles.frame}
        style={style}
        data-testid="html-sandbox-frame"
      />
    );
  },
);
