import { IconButton } from '../../core/ui';
import styles from './PersonChip.module.css';

/** A chosen person as a removable chip (the DM's "To:" line, the people to invite). */
export function PersonChip({
  name,
  removeLabel,
  onRemove,
  testId,
}: {
  name: string;
  removeLabel: string;
  onRemove: () => void;
  testId?: string;
}) {
  return (
    <span className={styles.chip} data-testid={testId}>
      <span className={styles.name}>{name}</span>
      <RemoveButton label={removeLabel} onRemove={onRemove} />
    </span>
  );
}

/** The small × that takes a person off a list. */
export function RemoveButton({ label, onRemove }: { label: string; onRemove: () => void }) {
  return <IconButton icon="close" size="sm" label={label} tooltip={false} onClick={onRemove} />;
}
