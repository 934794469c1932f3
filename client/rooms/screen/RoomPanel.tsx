import { useRef, type KeyboardEvent, type PointerEvent } from 'react';
import { CodePreviewPanelContent } from '../../content/codePreview/CodePreviewPanelContent';
import { useTranslation } from '../../core/i18n/useTranslation';
import { ERoomPanel } from '../../core/navigation/routes';
import { useScreenSize } from '../../core/navigation/screenSize';
import { CenteredArt, CenteredText, CenteredView, IconButton, type IconName } from '../../core/ui';
import { usePanelShare } from './RoomViewProvider';
import { PANEL_SHARE_MAX, PANEL_SHARE_MIN, type RoomView } from './roomViewState';
import styles from './RoomScreen.module.css';

/** Arrow keys move the edge by this many percent of the screen. */
const KEY_STEP_PERCENT = 5;

const PANEL_ICONS: Readonly<Record<ERoomPanel, IconName>> = {
  [ERoomPanel.Files]: 'folder',
  [ERoomPanel.Connectors]: 'integration',
  [ERoomPanel.CodePreview]: 'code',
  [ERoomPanel.Tasks]: 'agent',
  [ERoomPanel.Runs]: 'play-square',
};

/** Whether an open panel lies over the room instead of beside it. */
export function usePanelOverlays(): boolean {
  const size = useScreenSize();
  // Narrow windows have no room for two columns; the window classes are "at most" widths.
  return size.sm || size.xl;
}

/** The left edge of the panel: drag it, or focus it and use the arrow keys. */
function ResizeEdge({ view, share }: { view: RoomView; share: number }) {
  const { t } = useTranslation('rooms');
  const dragging = useRef(false);
  const fromPointer = (event: PointerEvent<HTMLDivElement>) => {
    const width = globalThis.innerWidth || 1;
    view.setPanelShare(((width - event.clientX) / width) * 100);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const step = { ArrowLeft: KEY_STEP_PERCENT, ArrowRight: -KEY_STEP_PERCENT }[event.key];
    if (step === undefined) return;
    event.preventDefault();
    view.setPanelShare(share + step);
  };
  return (
    <div
      role="separator"
      aria-orientation="vertical"
      aria-label={t('rooms:roomView.panel.resize')}
      aria-valuemin={PANEL_SHARE_MIN}
      aria-valuemax={PANEL_SHARE_MAX}
      aria-valuenow={Math.round(share)}
      tabIndex={0}
      data-testid="room-panel-resize"
      className={styles.resizeEdge}
      onKeyDown={onKeyDown}
      onPointerDown={(event) => {
        dragging.current = true;
        event.currentTarget.setPointerCapture(event.pointerId);
      }}
      onPointerMove={(event) => {
        if (dragging.current) fromPointer(event);
      }}
      onPointerUp={(event) => {
        dragging.current = false;
        event.currentTarget.releasePointerCapture(event.pointerId);
      }}
    />
  );
}

/**
 * The room's side panel. Its contents come from the features that own them; until one is
 * there the panel opens with its title only.
 */
export function RoomPanel({ view, panel }: { view: RoomView; panel: ERoomPanel }) {
  const { t } = useTranslation('rooms');
  const overlays = usePanelOverlays();
  const share = usePanelShare(view);
  const close = () => view.setPanel(null);
  const title = t(`rooms:roomView.panel.${panel}`);
  return (
    <aside
      className={overlays ? styles.panelOver : styles.panelBeside}
      // A share of the window, dragged by the user at run time.
      style={overlays ? undefined : { width: `${share}vw` }}
      data-testid="room-panel"
      data-panel={panel}
      aria-label={title}
    >
      {!overlays && <ResizeEdge view={view} share={share} />}
      {panel === ERoomPanel.CodePreview ? (
        <CodePreviewPanelContent onClose={close} />
      ) : (
        <div className={styles.panelBody}>
          <header className={styles.header}>
            <h2 className={styles.panelTitle}>{title}</h2>
            <IconButton
              icon="close"
              size="sm"
              label={t('rooms:roomView.panel.close')}
              data-testid="room-panel-close"
              onClick={close}
            />
          </header>
          <CenteredView testId="room-panel-empty">
            <CenteredArt icon={PANEL_ICONS[panel]} />
            <CenteredText>{t('rooms:roomView.panel.empty')}</CenteredText>
          </CenteredView>
        </div>
      )}
    </aside>
  );
}
