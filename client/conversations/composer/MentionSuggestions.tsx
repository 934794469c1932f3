import { useTranslation } from '../../core/i18n/useTranslation';
import { Avatar, Icon } from '../../core/ui';
import type { MentionCandidate } from './mentionCandidates';
import { ESpecialMention } from './mentionMarkup';
import type { MentionSearchStatus } from './MentionSearch';
import { specialMentionsFor } from './mentionTrigger';
import styles from './Composer.module.css';

/** The most people a search returns for the list. */
export const MENTION_SEARCH_LIMIT = 5;

export type SuggestionRow =
  | { kind: 'special'; id: ESpecialMention; label: ESpecialMention }
  | { kind: 'person'; id: string; label: string; candidate: MentionCandidate };

/** The list for a people keyword: the special mentions that match, then the people found. */
export function suggestionRows(
  keyword: string,
  results: readonly MentionCandidate[],
): SuggestionRow[] {
  return [
    ...specialMentionsFor(keyword).map((word) => ({
      kind: 'special' as const,
      id: word,
      label: word,
    })),
    ...results.slice(0, MENTION_SEARCH_LIMIT).map((candidate) => ({
      kind: 'person' as const,
      id: candidate.id,
      label: candidate.name,
      candidate,
    })),
  ];
}

export function MentionSuggestions({
  rows,
  selected,
  left,
  status,
  roomType,
  onChoose,
  onHover,
}: {
  rows: readonly SuggestionRow[];
  selected: number;
  left: number;
  status: MentionSearchStatus;
  roomType: string;
  onChoose(row: SuggestionRow): void;
  onHover(index: number): void;
}) {
  const { t } = useTranslation('composer');
  const settled = status === 'ready' || status === 'error';
  if (rows.length === 0 && !settled) return null;
  return (
    <div
      className={styles.suggestions}
      style={{ left }}
      role="listbox"
      aria-label={t('mentions.list')}
      data-testid="composer-suggestions"
    >
      {rows.length === 0 && <div className={styles.noResults}>{t('mentions.noUsers')}</div>}
      {rows.map((row, index) => (
        <div
          key={`${row.kind}:${row.id}`}
          role="option"
          aria-selected={index === selected}
          className={styles.suggestion}
          data-testid="composer-suggestion"
          // Keep the caret in the field: choosing must not blur it.
          onMouseDown={(event) => event.preventDefault()}
          onClick={() => onChoose(row)}
          onMouseEnter={() => onHover(index)}
        >
          {row.kind === 'special' ? (
            <>
              <span className={styles.specialIcon}>
                <Icon name="group" />
              </span>
              <span className={styles.suggestionName}>@{row.label}</span>
              <span className={styles.suggestionHint}>
                {row.id === ESpecialMention.Here ? t('mentions.here') : t('mentions.all')}
              </span>
            </>
          ) : (
            <>
              <Avatar
                name={row.candidate.name}
                email={row.candidate.email}
                picture={row.candidate.avatarUrl}
                size="sm"
              />
              <span className={styles.suggestionName}>{row.candidate.name}</span>
              {row.candidate.handle && (
                <span className={styles.suggestionHint}>(@{row.candidate.handle})</span>
              )}
              {row.candidate.email && row.candidate.email !== row.candidate.name && (
                <span className={styles.suggestionHint}>{row.candidate.email}</span>
              )}
              {row.candidate.kind === 'workspace' && (
                <span className={styles.suggestionTag}>{t('mentions.notIn', { roomType })}</span>
              )}
              {row.candidate.kind === 'contact' && (
                <span className={styles.suggestionTag}>{t('mentions.contact')}</span>
              )}
            </>
          )}
        </div>
      ))}
    </div>
  );
}
