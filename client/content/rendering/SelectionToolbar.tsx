import { useEffect, useLayoutEffect, useRef, useState, type RefObject } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from '../../core/i18n/useTranslation';
import { Button } from '../../core/ui/Button';
import { cleanSelectionFragment, writeClipboard } from './clipboard';
import styles from './SelectionToolbar.module.css';

/** Space between the toolbar and the selection, and between the toolbar and the window's edge. */
export const TOOLBAR_GAP = 8;

interface Box {
  top: number;
  left: number;
  bottom: number;
  width: number;
}

/**
 * Where the toolbar goes: centred 8 px above the selection, below it when there is no room above,
 * and shifted sideways to stay 8 px inside the window.
 */
export function placeToolbar(
  selection: Box,
  toolbar: { width: number; height: number },
  viewport: { width: number; height: number },
): { top: number; left: number } {
  let top = selection.top - TOOLBAR_GAP - toolbar.height;
  if (top < TOOLBAR_GAP) top = selection.bottom + TOOLBAR_GAP;
  top = Math.min(top, viewport.height - TOOLBAR_GAP - toolbar.height);
  const centred = selection.left + selection.width / 2 - toolbar.width / 2;
  const left = Math.max(
    TOOLBAR_GAP,
    Math.min(centred, viewport.width - TOOLBAR_GAP - toolbar.width),
  );
  return { top: Math.max(TOOLBAR_GAP, top), left };
}

/** The selection's range when it lies inside `root` and selects something. */
function selectionInside(root: HTMLElement | null): Range | undefined {
  const selection = document.getSelection();
  if (!root || !selection || selection.isCollapsed || selection.rangeCount === 0) return undefined;
  const range = selection.getRangeAt(0);
  if (!root.contains(range.commonAncestorContainer)) return undefined;
  if (!selection.toString().trim()) return undefined;
  return range;
}

/** A small bar over a selection inside one message: ask the agent about it, or copy it. */
export function SelectionToolbar({
  root,
  onAsk,
}: {
  root: RefObject<HTMLElement | null>;
  onAsk?: (text: string) => void;
}) {
  const { t } = useTranslation('messages');
  const [range, setRange] = useState<Range>();
  const [position, setPosition] = useState<{ top: number; left: number }>();
  const bar = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const update = () => setRange(selectionInside(root.current));
    document.addEventListener('selectionchange', update);
    window.addEventListener('resize', update);
    window.addEventListener('scroll', update, true);
    return () => {
      document.removeEventListener('selectionchange', update);
      window.removeEventListener('resize', update);
      window.removeEventListener('scroll', update, true);
    };
  }, [root]);

  useLayoutEffect(() => {
    if (!range || !bar.current) return;
    const rect = range.getBoundingClientRect();
    setPosition(
      placeToolbar(
        rect,
        { width: bar.current.offsetWidth, height: bar.current.offsetHeight },
        { width: window.innerWidth, height: window.innerHeight },
      ),
    );
  }, [range]);

  if (!range) return null;
  const copy = () => {
    void writeClipboard(cleanSelectionFragment(range.cloneContents()));
  };
  return createPortal(
    <div
      ref={bar}
      role="toolbar"
      aria-label={t('content.selectionActions')}
      className={position ? styles.toolbar : `${styles.toolbar} ${styles.measuring}`}
      style={position ? { top: position.top, left: position.left } : undefined}
      // Pressing a button must not clear the selection it acts on.
      onMouseDown={(event) => event.preventDefault()}
      data-testid="selection-toolbar"
    >
      {onAsk && (
        <Button size="sm" variant="ghost" icon="ask" onClick={() => onAsk(range.toString())}>
          {t('content.askNimbrel')}
        </Button>
      )}
      <Button size="sm" variant="ghost" icon="copy" onClick={copy}>
        {t('content.copy')}
      </Button>
    </div>,
    document.body,
  );
}
