import { useEffect, useState, type CSSProperties, type PointerEvent, type ReactNode } from 'react';
import { EPlatform, getRunningPlatform } from '../env/platform';
import {
  closeWindow,
  isWindowMaximized,
  minimizeWindow,
  startWindowDragging,
  toggleWindowMaximized,
} from './windowControls';

export const TITLE_AREA_HEIGHT = 32;

/** The attribute a desktop shell reads to let an element move the window. */
export const DRAG_REGION_ATTRIBUTE = 'data-host-drag-region';

export const MINIMIZE_GLYPH = '\u2015';
export const MAXIMIZE_GLYPH = '\u2610';
export const RESTORE_GLYPH = '\u2750';
export const CLOSE_GLYPH = '\u2715';

const strip: CSSProperties = {
  position: 'fixed',
  top: 0,
  left: 0,
  right: 0,
  height: TITLE_AREA_HEIGHT,
  display: 'flex',
  zIndex: 1000,
  userSelect: 'none',
};

function StripButton({
  label,
  glyph,
  danger = false,
  onPress,
}: {
  label: string;
  glyph: string;
  danger?: boolean;
  onPress: () => void;
}) {
  const [hover, setHover] = useState(false);
  const background = hover ? (danger ? '#e81123' : 'rgba(128, 128, 128, 0.2)') : 'transparent';
  return (
    <button
      type="button"
      aria-label={label}
      title={label}
      data-testid={`title-bar-${label.toLowerCase()}`}
      onMouseEnter={() => setHover(true)}
      onMouseLeave={() => setHover(false)}
      // The strip drags the window on press; the buttons must not start a drag.
      onPointerDown={(event) => event.stopPropagation()}
      onClick={onPress}
      style={{
        width: 46,
        height: TITLE_AREA_HEIGHT,
        border: 'none',
        padding: 0,
        fontSize: 12,
        color: hover && danger ? '#ffffff' : 'inherit',
        background,
        cursor: 'default',
      }}
    >
      {glyph}
    </button>
  );
}

/** The Windows title strip: drag on the free part, minimise, maximise/restore, close. */
export function WindowsTitleBar() {
  const [maximized, setMaximized] = useState(false);

  useEffect(() => {
    let live = true;
    void isWindowMaximized().then((state) => {
      if (live && state !== undefined) setMaximized(state);
    });
    return () => {
      live = false;
    };
  }, []);

  const onStripPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    if (event.button === 0) void startWindowDragging();
  };

  return (
    <div
      data-testid="windows-title-bar"
      onPointerDown={onStripPointerDown}
      style={{
        ...strip,
        background: 'var(--panel-background, Canvas)',
        borderBottom: '1px solid rgba(128, 128, 128, 0.2)',
      }}
    >
      <div style={{ flex: 1 }} />
      <StripButton label="Minimize" glyph={MINIMIZE_GLYPH} onPress={() => void minimizeWindow()} />
      <StripButton
        label={maximized ? 'Restore' : 'Maximize'}
        glyph={maximized ? RESTORE_GLYPH : MAXIMIZE_GLYPH}
        onPress={() =>
          void toggleWindowMaximized().then((state) => {
            if (state !== undefined) setMaximized(state);
          })
        }
      />
      <StripButton label="Close" glyph={CLOSE_GLYPH} danger onPress={() => void closeWindow()} />
    </div>
  );
}

/** The macOS drag area over the hidden title bar; the shell reads the marker, no call is made. */
export function MacDragArea() {
  return (
    <div
      data-testid="mac-drag-area"
      {...{ [DRAG_REGION_ATTRIBUTE]: '' }}
      style={{ ...strip, background: 'var(--dock-background, Canvas)' }}
    />
  );
}

/**
 * The title area the running platform needs above all screens, and the content below it pushed
 * down by its height. In a browser or any other platform nothing is added.
 */
export function HostTitleArea({
  children,
  platform = getRunningPlatform(),
  padContent = true,
}: {
  children?: ReactNode;
  platform?: EPlatform;
  /** Whether the content is pushed below the strip (the wide layout). */
  padContent?: boolean;
}) {
  const area =
    platform === EPlatform.WINDOWS ? (
      <WindowsTitleBar />
    ) : platform === EPlatform.MACOS ? (
      <MacDragArea />
    ) : null;
  if (!area) return <>{children}</>;
  const pad = platform === EPlatform.MACOS || padContent;
  return (
    <>
      {area}
      <div
        style={{
          flex: 1,
          display: 'flex',
          flexDirection: 'column',
          minHeight: 0,
          paddingTop: pad ? TITLE_AREA_HEIGHT : 0,
        }}
      >
        {children}
      </div>
    </>
  );
}
