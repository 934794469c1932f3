import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { useTranslation } from '../../core/i18n/useTranslation';
import { Popover } from '../../core/ui';
import { useActiveWorkspace } from '../../workspace/ActiveWorkspaceContext';
import { useCurrentUserId } from '../../workspace/useCurrentUserId';
import { isSearchForText, useMemberSearch } from '../../workspace/useMemberSearch';
import type { RoomMember } from '../roomRecords';
import { PeopleField, type PeopleSuggestion } from '../sharing/PeopleField';
import { PersonChip, RemoveButton } from '../sharing/PersonChip';
import { firstVisibleChip } from './chipLayout';
import { getLandingDMForAction } from './landingDm';
import { getDMRoute, openOrCreateDM } from './openOrCreateDM';
import { createRecipientSelection, type RecipientSelection } from './recipientSelection';
import { isValidEmailAddress, pendingRecipient, type Recipient } from './recipients';
import { useRecipients, useRecipientsStore } from './RecipientsProvider';
import { useOpenOrCreateDMEnvironment } from './useDMActions';
import styles from './RecipientSelector.module.css';

// Landing DMs already shown in this window: the selection is cleared only on the first visit,
// so coming back to the same draft keeps the people chosen.
const seenLandingDMs = new Set<string>();

const toRecipient = (m: {
  id: string;
  name: string;
  email: string;
  role?: string | null;
  picture?: string | null;
  joinedAt?: string | null;
  status?: string | null;
}): Recipient => ({
  id: m.id,
  name: m.name || m.email,
  email: m.email,
  role: m.role ?? '',
  picture: m.picture ?? null,
  joinedAt: m.joinedAt ?? null,
  status: m.status ?? '',
});

/**
 * "To:" in the header of a DM being set up: chips for the people chosen, a search of the
 * workspace's members, and an address of someone new. Each change opens the DM of exactly those
 * people, or the landing DM, where the first message makes it.
 */
export function RecipientSelector({
  roomId,
  isLandingDM,
  roomMembers,
  draftText,
}: {
  roomId: string;
  isLandingDM: boolean;
  roomMembers: readonly RoomMember[] | undefined;
  /** The message box text, carried along when the selection moves to another DM. */
  draftText: () => string;
}) {
  const { t } = useTranslation('sharing');
  const store = useRecipientsStore();
  const { selected } = useRecipients();
  const me = useCurrentUserId();
  const env = useOpenOrCreateDMEnvironment();
  const { activeWorkspaceId } = useActiveWorkspace();
  const [text, setText] = useState('');
  const [focused, setFocused] = useState(false);
  const [hiddenOpen, setHiddenOpen] = useState(false);
  const [width, setWidth] = useState(0);
  const box = useRef<HTMLDivElement>(null);

  const draft = useRef(draftText);
  const currentRoom = useRef({ id: roomId, isLandingDM });
  useLayoutEffect(() => {
    draft.current = draftText;
    currentRoom.current = { id: roomId, isLandingDM };
  }, [draftText, roomId, isLandingDM]);

  const selection = useRef<RecipientSelection | null>(null);
  useEffect(() => {
    const created = createRecipientSelection({
      store,
      openOrCreateDM: (ids, options) => openOrCreateDM(env, ids, options),
      getLandingDM: () => getLandingDMForAction(env),
      goToDM: (id) => env.navigate(getDMRoute(id), { replace: true }),
      currentRoom: () => currentRoom.current,
      draftText: () => draft.current(),
      log: (message, error) => console.error(message, error),
    });
    selection.current = created;
    return () => {
      created.dispose();
      selection.current = null;
    };
  }, [store, env]);

  // Entering the landing DM keeps a carried selection, and clears it on a first visit. In a real
  // DM the selection is its other members.
  useEffect(() => {
    if (!isLandingDM) return;
    if (store.takePreserve()) return;
    if (!seenLandingDMs.has(roomId)) {
      seenLandingDMs.add(roomId);
      store.clear();
    }
  }, [isLandingDM, roomId, store]);
  const othersKey = (roomMembers ?? [])
    .filter((m) => m.id !== me && !m.isInvitePending)
    .map((m) => m.id)
    .join(',');
  useEffect(() => {
    if (isLandingDM || !roomMembers) return;
    store.setSelected(
      roomMembers.filter((m) => m.id !== me && !m.isInvitePending).map(toRecipient),
    );
    // The member set, not the array's identity, decides.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [isLandingDM, othersKey, me, store]);

  useLayoutEffect(() => {
    const element = box.current;
    if (!element) return;
    const observer = new ResizeObserver(([entry]) => setWidth(entry?.contentRect.width ?? 0));
    observer.observe(element);
    setWidth(element.getBoundingClientRect().width);
    return () => observer.disconnect();
  }, []);

  const search = useMemberSearch({
    workspaceId: activeWorkspaceId,
    text,
    showScoped: false,
    enabled: focused && text.trim() !== '',
  });

  const add = (recipient: Recipient) => {
    selection.current?.add(recipient);
    setText('');
  };
  const typed = text.trim();
  const chosen = new Set(selected.map((r) => r.id));
  const sameAddress = (a: string) => a.toLowerCase() === typed.toLowerCase();
  const offered = isSearchForText(search.searchedText, typed) ? search.members : [];
  const matches = offered.filter((m) => m.id !== me && !chosen.has(m.id));
  const memberSuggestions: PeopleSuggestion[] = matches.map((m) => ({
    key: m.id,
    title: m.name || m.email,
    subtitle: m.email,
    onChoose: () => add(toRecipient(m)),
  }));
  const offersAddress =
    isValidEmailAddress(typed) &&
    !search.members.some((m) => sameAddress(m.email)) &&
    !selected.some((r) => sameAddress(r.email));
  const suggestions: PeopleSuggestion[] = offersAddress
    ? [
        {
          key: `address:${typed}`,
          title: t('dm.addEmail', { email: typed }),
          subtitle: t('dm.addEmailCaption'),
          onChoose: () => add(pendingRecipient(typed)),
        },
        ...memberSuggestions,
      ]
    : memberSuggestions;
  const onEnter = () => {
    if (!isValidEmailAddress(typed)) return;
    const match = search.members.find((m) => sameAddress(m.email));
    if (match && !chosen.has(match.id)) add(toRecipient(match));
    else if (!selected.some((r) => sameAddress(r.email))) add(pendingRecipient(typed));
    else setText('');
  };

  const first = firstVisibleChip(
    selected.map((r) => r.name),
    width,
  );
  const hidden = selected.slice(0, first);
  const visible = selected.slice(first);

  const remove = (id: string) => selection.current?.remove(id);
  const chip = (r: Recipient) => (
    <PersonChip
      key={r.id}
      name={r.name}
      removeLabel={t('dm.removeRecipient', { name: r.name })}
      onRemove={() => remove(r.id)}
      testId="recipient-chip"
    />
  );

  return (
    <div ref={box} className={styles.selector} data-testid="recipient-selector">
      <PeopleField
        value={text}
        onChange={setText}
        onEnter={onEnter}
        onFocusChange={setFocused}
        suggestions={suggestions}
        label={t('dm.recipients')}
        testId="recipient-field"
        leading={
          <>
            <span className={styles.to}>{t('dm.to')}</span>
            {hidden.length > 0 && (
              <Popover
                open={hiddenOpen && hidden.length > 0}
                onOpenChange={setHiddenOpen}
                label={t('dm.hiddenRecipients')}
                trigger={
                  <button type="button" className={styles.more}>
                    {t('dm.andMore', { count: hidden.length })}
                  </button>
                }
              >
                <ul className={styles.hiddenList}>
                  {hidden.map((r) => (
                    <li key={r.id} className={styles.hiddenRow}>
                      <span className={styles.hiddenText}>
                        <span>{r.name}</span>
                        <span className={styles.email}>{r.email}</span>
                      </span>
                      <RemoveButton
                        label={t('dm.removeRecipient', { name: r.name })}
                        onRemove={() => remove(r.id)}
                      />
                    </li>
                  ))}
                </ul>
              </Popover>
            )}
            {visible.map(chip)}
          </>
        }
      />
    </div>
  );
}
