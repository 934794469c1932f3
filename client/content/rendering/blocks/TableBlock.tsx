import { memo, useState } from 'react';
import { useTranslation } from '../../../core/i18n/useTranslation';
import { Button } from '../../../core/ui/Button';
import { IconButton } from '../../../core/ui/IconButton';
import { Menu, MenuItem } from '../../../core/ui/Menu';
import { removeMentions, renderMarkdownToHtml } from '../../markdown';
import { writeClipboard } from '../clipboard';
import { MarkdownContent } from '../markdown/MarkdownContent';
import { useMessageContentHost } from '../messageContentContext';
import { markdownTableToTsv } from '../tables/tableConversions';
import { type TableFileKind } from '../tables/tableFiles';
import { SaveTableDialog } from './SaveTableDialog';
import { useCopiedFlag } from './useCopiedFlag';
import styles from './blocks.module.css';

/** A table segment: the table with a bar of copy actions and, inside a room, saving. */
export const TableBlock = memo(function TableBlock({
  content,
  rawContent,
}: {
  /** The table as the parser reads it (mentions and citations rewritten). */
  content: string;
  /** The table as written. */
  rawContent: string;
}) {
  const { t } = useTranslation('messages');
  const host = useMessageContentHost();
  const [copiedRich, copyRich] = useCopiedFlag();
  const [copiedMarkdown, copyMarkdown] = useCopiedFlag();
  const [saving, setSaving] = useState<TableFileKind>();
  const canSave = host.saveGeneratedFile !== undefined;

  const copyTable = () =>
    copyRich(async () =>
      writeClipboard({
        plain: markdownTableToTsv(removeMentions(rawContent)),
        html: await renderMarkdownToHtml(content),
      }),
    );

  return (
    <div className={styles.tableBlock} data-testid="table-block">
      <div className={styles.tableBar}>
        <Button size="sm" variant="ghost" icon={copiedRich ? 'check' : 'table'} onClick={copyTable}>
          {copiedRich ? t('content.copied') : t('content.copyTable')}
        </Button>
        <Button
          size="sm"
          variant="ghost"
          icon={copiedMarkdown ? 'check' : 'copy'}
          onClick={() => copyMarkdown(() => writeClipboard({ plain: rawContent }))}
        >
          {copiedMarkdown ? t('content.copied') : t('content.copyAsMarkdown')}
        </Button>
        {host.room && (
          <Menu
            align="end"
            trigger={<IconButton icon="more" label={t('content.tableActions')} size="sm" />}
          >
            <MenuItem icon="text-file" disabled={!canSave} onSelect={() => setSaving('text')}>
              {t('content.saveAsText')}
            </MenuItem>
            <MenuItem icon="md-file" disabled={!canSave} onSelect={() => setSaving('markdown')}>
              {t('content.saveAsMarkdown')}
            </MenuItem>
            <MenuItem
              icon="table-extracted"
              disabled={!canSave}
              onSelect={() => setSaving('csv')}
            >
              {t('content.saveAsCsv')}
            </MenuItem>
          </Menu>
        )}
      </div>
      <MarkdownContent text={content} />
      {saving && host.saveGeneratedFile && (
        <SaveTableDialog
          kind={saving}
          markdown={rawContent}
          roomName={host.room?.name}
          save={host.saveGeneratedFile}
          onClose={() => setSaving(undefined)}
        />
      )}
    </div>
  );
});
