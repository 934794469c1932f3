import { useEffect, useState, type PointerEvent, type ReactNode } from 'react';
import { EPlatform, getRunningPlatform } from '../env/platform';
import {
  closeWindow,
  isWindowMaximized,
  minimizeWindow,
  startWindowDragging,
  toggleWindowMaximized,
} from './windowControls';
import { Icon, type IconName } from '../ui/icons';
import styles from './TitleArea.module.css';

/** The strip's height; TitleArea.module.css draws it. */
export const TITLE_AREA_HEIGHT = 32;

/** The attribute a desktop shell reads to let an element move the window. */
export const DRAG_REGION_ATTRIBUTE = 'data-host-drag-region';

function StripButton({
  label,
  icon,
  danger = false,
  onPress,
}: {
  label: string;
  icon: IconName;
  danger?: boolean;
  onPress: () => void;
}) {
  return (
    <button
      type="button"
      aria-label={label}
      title={label}
      data-testid={`title-bar-${label.toLowerCase()}`}
      // The strip drags the window on press; the buttons must not start a drag.
      onPointerDown={(event) => event.stopPropagation()}
      onClick={onPress}
      className={`${styles.button} ${danger ? styles.close : ''}`}
    >
      <Icon name={icon} size="sm" />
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
      className={`${styles.strip} ${styles.windows}`}
    >
      <div className={styles.free} />
      <StripButton label="Minimize" icon="window-minimize" onPress={() => void minimizeWindow()} />
      <StripButton
        label={maximized ? 'Restore' : 'Maximize'}
        icon={maximized ? 'window-restore' : 'window-maximize'}
        onPress={() =>
          void toggleWindowMaximized().then((state) => {
            if (state !== undefined) setMaximized(state);
          })
        }
      />
      <StripButton label="Close" icon="close" danger onPress={() => void closeWindow()} />
    </div>
  );
}

/** The macOS drag area over the hidden title bar; the shell reads the marker, no call is made. */
export function MacDragArea() {
  return (
    <div
      data-testid="mac-drag-area"
      {...{ [DRAG_REGION_ATTRIBUTE]: '' }}
      className={styles.strip}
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
      <div className={`${styles.below} ${pad ? styles.padded : ''}`}>{children}</div>
    </>
  );
}
