import { removeMarkdownAndMentions } from '../../content/markdown/removeMarkdown';
import { formatTimestamp } from '../../core/i18n/dateFormatting';
import { Avatar } from '../../core/ui/Avatar';
import { Icon } from '../../core/ui/icons';
import type { SearchResult } from '../../search/searchApi';
import { splitMatches } from './lastMessageLine';
import styles from './RoomRow.module.css';

function Highlighted({ text, query }: { text: string; query: string }) {
  return (
    <>
      {splitMatches(text, query).map((part, i) =>
        part.match ? (
          <mark key={i} className={styles.match}>
            {part.text}
          </mark>
        ) : (
          <span key={i}>{part.text}</span>
        ),
      )}
    </>
  );
}

/** A match the service found for a list's search: a message in a room, a room, or a person. */
export function SearchResultRow({
  result,
  query,
  onOpen,
}: {
  result: SearchResult;
  query: string;
  onOpen: (result: SearchResult) => void;
}) {
  const isPerson = result.resultType === 'person';
  const title = isPerson
    ? result.name || result.email || result.handle || ''
    : (result.channelName ?? '');
  const line = isPerson
    ? (result.email ?? '')
    : removeMarkdownAndMentions(result.snippet ?? '')
        .replace(/\s+/g, ' ')
        .trim();
  const time = !isPerson && result.createdAt ? formatTimestamp(result.createdAt) : '';
  return (
    <div data-testid="list-search-result" className={`${styles.item} ${styles.folder}`}>
      <button type="button" className={styles.row} onClick={() => onOpen(result)}>
        <span className={styles.icon}>
          {isPerson ? (
            <Avatar name={result.name} email={result.email} picture={result.picture} size="sm" />
          ) : (
            <Icon name="search" />
          )}
        </span>
        <span className={styles.text}>
          <span className={styles.top}>
            <span className={styles.name}>
              <Highlighted text={title} query={query} />
            </span>
            {time && <span className={styles.time}>{time}</span>}
          </span>
          {line && (
            <span className={styles.preview}>
              <Highlighted text={line} query={query} />
            </span>
          )}
        </span>
      </button>
    </div>
  );
}
