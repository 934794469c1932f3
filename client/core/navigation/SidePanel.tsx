import { useTranslation } from '../i18n/useTranslation';
import { IconButton } from '../ui/IconButton';
import styles from './SidePanel.module.css';
import { closeSidebarDrawer, openSidebarDrawer, useIsSidebarDrawerOpen } from './sidebarDrawer';
import { useSidePanelContent } from './sidePanelSlot';

function PanelContent() {
  const render = useSidePanelContent();
  return <>{render?.()}</>;
}

/** Whether a feature has put something into the side panel; an empty panel is not drawn. */
export function useHasSidePanel(): boolean {
  return useSidePanelContent() !== null;
}

/** The left side panel next to the section screens (wide layout). */
export function SidePanel() {
  return (
    <aside data-testid="side-panel" className={styles.panel}>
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
    <div data-testid="sidebar-drawer" className={styles.drawer}>
      <aside className={styles.drawerPanel}>
        <PanelContent />
      </aside>
      <button
        type="button"
        aria-label={t('translation:actions.close', 'Close')}
        onClick={closeSidebarDrawer}
        className={styles.scrim}
      />
    </div>
  );
}

export function OpenSidebarButton() {
  const { t } = useTranslation('app');
  return (
    <IconButton
      data-testid="open-sidebar"
      icon="panel-open"
      label={t('app:navigation.openSidebar', 'Open sidebar')}
      onClick={openSidebarDrawer}
    />
  );
}
