import { useState, type FormEvent } from 'react';
import { useTranslation } from '../../../core/i18n/useTranslation';
import { Button } from '../../../core/ui/Button';
import { Dialog, DialogActions, DialogError } from '../../../core/ui/Dialog';
import { Field, TextInput } from '../../../core/ui/Field';
import { defaultTableFileName, tableFile, type TableFileKind } from '../tables/tableFiles';

/** "Save Table": a file name (a default is offered) for the table in the chosen form. */
export function SaveTableDialog({
  kind,
  markdown,
  roomName,
  save,
  onClose,
}: {
  kind: TableFileKind;
  markdown: string;
  roomName: string | undefined;
  save: (file: { name: string; content: string; format: string }) => Promise<void>;
  onClose: () => void;
}) {
  const { t } = useTranslation('messages');
  const [name, setName] = useState(() => defaultTableFileName(roomName));
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string>();

  const submit = (event: FormEvent) => {
    event.preventDefault();
    const file = tableFile(kind, markdown);
    const base = name.trim() || t('content.saveTablePlaceholder');
    setBusy(true);
    setError(undefined);
    save({ name: base + file.extension, content: file.content, format: file.format }).then(
      onClose,
      (failure: unknown) => {
        setBusy(false);
        setError(failure instanceof Error && failure.message ? failure.message : t('content.saveFailed'));
      },
    );
  };

  return (
    <Dialog title={t('content.saveTable')} description={t('content.saveTableDescription')} onClose={onClose}>
      <form onSubmit={submit}>
        <Field label={t('content.fileName')}>
          {(control) => (
            <TextInput
              {...control}
              value={name}
              placeholder={t('content.saveTablePlaceholder')}
              onChange={(event) => setName(event.target.value)}
              autoFocus
            />
          )}
        </Field>
        {error && <DialogError>{error}</DialogError>}
        <DialogActions>
          <Button onClick={onClose}>{t('translation:actions.cancel', 'Cancel')}</Button>
          <Button type="submit" variant="primary" disabled={busy}>
            {t('content.save')}
          </Button>
        </DialogActions>
      </form>
    </Dialog>
  );
}
