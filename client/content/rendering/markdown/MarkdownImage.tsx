import { useEffect, useState, type MouseEvent } from 'react';
import { useTranslation } from '../../../core/i18n/useTranslation';
import { Icon } from '../../../core/ui/icons';
import {
  fetchFileSpaceImage,
  isFileSpaceImageUrl,
  LOG_PREFIX,
  TRANSPARENT_GIF,
} from '../../images/fileSpaceImages';
import { handleMarkdownLink } from '../links/handleMarkdownLink';
import { useMessageContentHost } from '../messageContentContext';
import styles from './Markdown.module.css';

const OUTSIDE_IMAGE = /^(?:https?:)?\/\//i;
const INLINE_IMAGE = /^data:image\/(?:png|jpeg|gif|webp|avif);/i;

/**
 * An image in message text. File-space images load with the user's credentials; images from
 * anywhere else are not fetched (the app's policy would refuse them, and a message must not make
 * the app contact outside servers): they show as a link chip that opens the address outside.
 */
export function MarkdownImage({ url, alt, title }: { url: string; alt: string; title: string }) {
  if (isFileSpaceImageUrl(url)) return <FileSpaceImage url={url} alt={alt} title={title} />;
  if (OUTSIDE_IMAGE.test(url)) return <OutsideImageChip url={url} alt={alt} />;
  if (INLINE_IMAGE.test(url)) {
    return <img src={url} alt={alt} title={title || undefined} className={styles.image} />;
  }
  return <span>{alt}</span>;
}

function FileSpaceImage({ url, alt, title }: { url: string; alt: string; title: string }) {
  const [src, setSrc] = useState(TRANSPARENT_GIF);
  useEffect(() => {
    const controller = new AbortController();
    let objectUrl: string | undefined;
    fetchFileSpaceImage(url, { signal: controller.signal }).then(
      (blob) => {
        objectUrl = URL.createObjectURL(blob);
        setSrc(objectUrl);
      },
      (error: unknown) => {
        if (!controller.signal.aborted) {
          console.warn(LOG_PREFIX, error instanceof Error ? error.message : String(error));
        }
      },
    );
    return () => {
      controller.abort();
      if (objectUrl) URL.revokeObjectURL(objectUrl);
      setSrc(TRANSPARENT_GIF);
    };
  }, [url]);
  return (
    <img
      src={src}
      alt={alt}
      title={title || undefined}
      className={styles.image}
      data-file-space-image={url}
    />
  );
}

function hostOf(url: string): string {
  try {
    return new URL(url, 'https://x').host;
  } catch {
    return url;
  }
}

function OutsideImageChip({ url, alt }: { url: string; alt: string }) {
  const { t } = useTranslation('messages');
  const host = useMessageContentHost();
  const where = hostOf(url);
  const onClick = (event: MouseEvent) => {
    if (event.defaultPrevented) return;
    event.preventDefault();
    handleMarkdownLink(url, { navigate: host.navigate });
  };
  return (
    <a
      href={url}
      onClick={onClick}
      className={styles.imageChip}
      title={t('content.outsideImage', { host: where })}
      data-outside-image=""
    >
      <Icon name="image" size="sm" />
      <span className={styles.imageChipText}>{alt || where}</span>
    </a>
  );
}
