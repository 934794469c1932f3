import { highlightText } from '../search/highlight';
import styles from './BookmarksScreen.module.css';

/** Text with the matches of a search marked. */
export function Highlighted({ text, query }: { text: string; query: string }) {
  return (
    <>
      {highlightText(text, query).map((segment, i) =>
        segment.match ? (
          <mark key={i} className={styles.mark}>
            {segment.text}
          </mark>
        ) : (
          segment.text
        ),
      )}
    </>
  );
}
