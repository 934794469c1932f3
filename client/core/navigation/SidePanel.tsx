import { useTranslation } from '../i18n/useTranslation';
import { closeSidebarDrawer, openSidebarDrawer, useIsSidebarDrawerOpen } from './sidebarDrawer';
import { useSidePanelContent } from './sidePanelSlot';

function PanelContent() {
  const render = useSidePanelContent();
  return <>{render?.()}</>;
}

/** The left side panel next to the section screens (wide layout). */
export function SidePanel() {
  return (
    <aside
      data-testid="side-panel"
      style={{
        width: 280,
        flexShrink: 0,
        display: 'flex',
        flexDirection: 'column',
        minHeight: 0,
        overflow: 'auto',
        borderRight: '1px solid rgba(128, 128, 128, 0.2)',
      }}
    >
      <PanelContent />
    </aside>
  );
}

/** The small layout's drawer over the screen, with a scrim that closes it. */
export function SidebarDrawer() {
  const { t } = useTranslation('app');
  const open = useIsSidebarDrawerOpen();
  if (!open) return null;
  return (
    <div
      data-testid="sidebar-drawer"
      style={{ position: 'fixed', inset: 0, zIndex: 40, display: 'flex' }}
    >
      <aside
        style={{
          width: 'min(320px, 85vw)',
          display: 'flex',
          flexDirection: 'column',
          overflow: 'auto',
          background: 'Canvas',
          color: 'CanvasText',
        }}
      >
        <PanelContent />
      </aside>
      <button
        type="button"
        aria-label={t('translation:actions.close', 'Close')}
        onClick={closeSidebarDrawer}
        style={{ flex: 1, border: 'none', background: 'rgba(0, 0, 0, 0.4)' }}
      />
    </div>
  );
}

export function OpenSidebarButton() {
  const { t } = useTranslation('app');
  const label = t('app:navigation.openSidebar', 'Open sidebar');
  return (
    <button
      type="button"
      data-testid="open-sidebar"
      aria-label={label}
      title={label}
      onClick={openSidebarDrawer}
      style={{ border: 'none', background: 'transparent', color: 'inherit', fontSize: 18 }}
    >
      {'\u2630'}
    </button>
  );
}
