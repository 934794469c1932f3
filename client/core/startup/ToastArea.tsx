/** Where notices appear: above every screen along the top edge, never catching pointer input. */
export function ToastArea() {
  return (
    <div
      data-testid="toast-area"
      aria-live="polite"
      style={{
        position: 'fixed',
        top: 0,
        left: 0,
        right: 0,
        zIndex: 1000,
        display: 'flex',
        flexDirection: 'column',
        alignItems: 'center',
        pointerEvents: 'none',
      }}
    />
  );
}
