import * as RadixAlertDialog from 'radix-ui/alert-dialog';
import * as RadixDialog from 'radix-ui/dialog';
import type { ReactNode } from 'react';
import { useTranslation } from '../i18n/useTranslation';
import { Button } from './Button';
import { IconButton } from './IconButton';
import styles from './Dialog.module.css';
import { useReturnFocus } from './focusReturn';

/**
 * A modal panel over a dimmed window, drawn only while mounted: the caller mounts it to open it
 * and `onClose` asks the caller to unmount it. Focus moves inside and stays there, Escape and a
 * click outside close it, and focus returns to where it was. A blocking notice
 * (`dismissible` false) has no close button and ignores Escape and outside clicks; only its own
 * buttons end it.
 */
export function Dialog({
  title,
  description,
  testId,
  onClose,
  dismissible = true,
  wide = false,
  children,
}: {
  title: string;
  /** A line under the title, read out with it. */
  description?: ReactNode;
  testId?: string;
  onClose: () => void;
  dismissible?: boolean;
  wide?: boolean;
  children: ReactNode;
}) {
  const { t } = useTranslation();
  const returnFocus = useReturnFocus();
  const block = (event: Event) => {
    if (!dismissible) event.preventDefault();
  };
  return (
    <RadixDialog.Root open onOpenChange={(open) => open || onClose()}>
      <RadixDialog.Portal>
        <RadixDialog.Overlay className={styles.scrim} />
        <RadixDialog.Content
          className={`${styles.panel} ${wide ? styles.wide : ''}`}
          data-testid={testId}
          onEscapeKeyDown={block}
          onPointerDownOutside={block}
          onInteractOutside={block}
          onCloseAutoFocus={returnFocus}
          {...(description ? {} : { 'aria-describedby': undefined })}
        >
          <div className={styles.header}>
            <RadixDialog.Title className={styles.title}>{title}</RadixDialog.Title>
            {dismissible && (
              <RadixDialog.Close asChild>
                <IconButton
                  icon="close"
                  label={t('actions.close', 'Close')}
                  size="sm"
                  tooltip={false}
                  className={styles.closeButton}
                />
              </RadixDialog.Close>
            )}
          </div>
          {description && (
            <RadixDialog.Description className={styles.description}>
              {description}
            </RadixDialog.Description>
          )}
          <div className={styles.body}>{children}</div>
        </RadixDialog.Content>
      </RadixDialog.Portal>
    </RadixDialog.Root>
  );
}

/** The row of buttons at the foot of a dialog, main action last. */
export function DialogActions({ children }: { children: ReactNode }) {
  return <div className={styles.actions}>{children}</div>;
}

/** A failure to show inside an open dialog, read out as it appears. */
export function DialogError({ children }: { children: ReactNode }) {
  return (
    <p role="alert" className={styles.error}>
      {children}
    </p>
  );
}

export interface AlertDialogConfirm {
  label: string;
  /** May be async: the dialog stays open until the caller closes it. */
  onPress: () => void;
  testId?: string;
  /** Danger for what cannot be undone (leave, remove, delete). */
  tone?: 'default' | 'danger';
  disabled?: boolean;
}

/**
 * A question or notice that needs an answer: it does not close on an outside click. With
 * `confirm` it offers Cancel and the action (Escape cancels); without, a single OK.
 */
export function AlertDialog({
  title,
  message,
  testId,
  onClose,
  confirm,
  cancelLabel,
  children,
}: {
  title: string;
  message: ReactNode;
  testId?: string;
  onClose: () => void;
  confirm?: AlertDialogConfirm;
  cancelLabel?: string;
  /** Further content under the message, such as a failure of the last attempt. */
  children?: ReactNode;
}) {
  const { t } = useTranslation();
  const returnFocus = useReturnFocus();
  return (
    <RadixAlertDialog.Root open onOpenChange={(open) => open || onClose()}>
      <RadixAlertDialog.Portal>
        <RadixAlertDialog.Overlay className={styles.scrim} />
        <RadixAlertDialog.Content
          className={styles.panel}
          data-testid={testId}
          onCloseAutoFocus={returnFocus}
        >
          <RadixAlertDialog.Title className={styles.title}>{title}</RadixAlertDialog.Title>
          <RadixAlertDialog.Description asChild>
            <div className={styles.body}>{message}</div>
          </RadixAlertDialog.Description>
          {children}
          <div className={styles.actions}>
            {confirm ? (
              <>
                <RadixAlertDialog.Cancel asChild>
                  <Button>{cancelLabel ?? t('actions.cancel', 'Cancel')}</Button>
                </RadixAlertDialog.Cancel>
                <Button
                  variant={confirm.tone === 'danger' ? 'danger' : 'primary'}
                  data-testid={confirm.testId}
                  disabled={confirm.disabled}
                  onClick={confirm.onPress}
                >
                  {confirm.label}
                </Button>
              </>
            ) : (
              <RadixAlertDialog.Cancel asChild>
                <Button variant="primary">{t('components.session.ok', 'OK')}</Button>
              </RadixAlertDialog.Cancel>
            )}
          </div>
        </RadixAlertDialog.Content>
      </RadixAlertDialog.Portal>
    </RadixAlertDialog.Root>
  );
}
