import { useEffect, useState } from 'react';
import { useTranslation } from '../../core/i18n/useTranslation';
import { IconButton } from '../../core/ui';
import { CODE_OUTCOME_OK } from '../messages/messageRecord';
import { copyText } from '../../core/host/clipboard';
import styles from './MessageBody.module.css';

/** How long the copy button says it copied. */
export const COPIED_NOTICE_MS = 2000;

/** The result of a program the agent ran: "Output" on success, "Error" otherwise. */
export function OutputBox({ outcome, output }: { outcome: string; output: string }) {
  const { t } = useTranslation('chats');
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), COPIED_NOTICE_MS);
    return () => clearTimeout(timer);
  }, [copied]);
  const ok = outcome === CODE_OUTCOME_OK;
  return (
    <section
      className={`${styles.output} ${ok ? '' : styles.outputError}`}
      data-testid="output-box"
      data-outcome={ok ? 'ok' : 'error'}
    >
      <header className={styles.outputTitle}>
        <span>{ok ? t('output.ok') : t('output.error')}</span>
        <span className={styles.outputCopy}>
          {copied && <span role="status">{t('output.copied')}</span>}
          <IconButton
            icon={copied ? 'check' : 'copy'}
            size="sm"
            label={t('output.copy')}
            onClick={() => void copyText(output).then((done) => setCopied(done))}
          />
        </span>
      </header>
      <pre className={styles.outputText} tabIndex={0}>
        {output}
      </pre>
    </section>
  );
}
