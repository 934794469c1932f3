import type { MouseEvent, ReactNode } from 'react';
import { isSafeLinkTarget, MENTION_PREFIX } from '../../markdown';
import { citedAddress, handleMarkdownLink, isOpenableOutside } from '../links/handleMarkdownLink';
import { useMessageContentHost } from '../messageContentContext';
import { CITATION_PREFIX } from '../text/citations';
import { parseMentionUrl } from '../text/mentionLinks';
import styles from './Markdown.module.css';

/**
 * A link in message text. Mentions are chips, citations small raised numbers, other links real
 * anchors for the addresses a press may open (web, mail, app paths); any other address
 * (javascript:, data:, file:, …) leaves its text and nothing to press.
 */
export function MarkdownLink({
  url,
  title,
  children,
}: {
  url: string;
  title: string;
  children: ReactNode;
}) {
  const host = useMessageContentHost();
  const onClick = (event: MouseEvent) => {
    // The app-wide handler has already sent an outside address to the system browser.
    if (event.defaultPrevented) return;
    event.preventDefault();
    handleMarkdownLink(url, { navigate: host.navigate, openFilesPanel: host.openFilesPanel });
  };

  if (url.startsWith(MENTION_PREFIX)) {
    return (
      <span className={styles.mention} data-mention-type={parseMentionUrl(url)?.type}>
        {children}
      </span>
    );
  }
  if (url.startsWith(CITATION_PREFIX)) {
    const cited = citedAddress(url);
    const href = cited && isOpenableOutside(cited) ? cited : undefined;
    return (
      <sup className={styles.citation} data-citation="">
        <a href={href} title={href} onClick={onClick} className={styles.citationLink}>
          {children}
        </a>
      </sup>
    );
  }
  if (!isSafeLinkTarget(url)) return <span>{children}</span>;
  return (
    <a href={url} title={title || undefined} onClick={onClick} className={styles.link}>
      {children}
    </a>
  );
}
