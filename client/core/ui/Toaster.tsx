import { useSyncExternalStore } from 'react';
import { useTranslation } from '../i18n/useTranslation';
import { Avatar } from './Avatar';
import { buttonClassName } from './Button';
import { Icon } from './icons';
import styles from './Toaster.module.css';
import { toastStore as windowToasts, type ToastStore } from './toastStore';

/**
 * The window's notices along the top edge, above every screen. Mounted once for the whole app
 * (signed in or not); each notice goes away by itself or with its close button, stays while
 * pointed at or focused, and the empty part of the area never catches a click.
 */
export function Toaster({ store = windowToasts }: { store?: ToastStore }) {
  const toasts = useSyncExternalStore(store.subscribe, store.getToasts);
  const { t } = useTranslation();
  return (
    // The area is the live region, present before any notice, so each one added is read out;
    // errors interrupt as alerts.
    <div data-testid="toast-area" className={styles.area} aria-live="polite">
      {toasts.map((toast) => (
        <div
          key={toast.id}
          role={toast.type === 'error' ? 'alert' : undefined}
          data-testid={toast.testId ?? 'toast'}
          data-type={toast.type}
          className={`${styles.toast} ${styles[toast.type]}`}
          onMouseEnter={() => store.hold(toast.id)}
          onMouseLeave={() => store.release(toast.id)}
          onFocus={() => store.hold(toast.id)}
          onBlur={() => store.release(toast.id)}
        >
          <span className={styles.lead}>
            {toast.person ? (
              <Avatar
                name={toast.person.name}
                email={toast.person.email}
                picture={toast.person.picture}
                size="sm"
              />
            ) : (
              <Icon name={toast.type} size="lg" />
            )}
          </span>
          <span className={styles.text}>
            <span className={styles.title}>{toast.title}</span>
            {toast.message && <span className={styles.message}>{toast.message}</span>}
          </span>
          {/* A plain button: the toast area is drawn on every screen from the first one, and
              needs no tooltip machinery to start. */}
          <button
            type="button"
            aria-label={t('actions.close', 'Close')}
            className={buttonClassName({
              variant: 'ghost',
              size: 'sm',
              iconOnly: true,
              className: styles.close,
            })}
            onClick={() => store.dismiss(toast.id)}
          >
            <Icon name="close" size="sm" />
          </button>
        </div>
      ))}
    </div>
  );
}
