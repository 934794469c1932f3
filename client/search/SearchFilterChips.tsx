import { useQueries } from '@tanstack/react-query';
import { useState, type ReactNode, type UIEvent } from 'react';
import { AGENT_USER_ID } from '../conversations/messages/agentIdentity';
import { APP_NAME } from '../core/env/appManifest';
import { useTranslation } from '../core/i18n/useTranslation';
import type { SearchFilter } from '../core/navigation/searchFilter';
import { Avatar, Icon, Popover, Spinner, TextInput } from '../core/ui';
import { toChannelSearchResult } from '../rooms/channelSearch';
import { roomMetaQuery, useSearchChannels } from '../rooms/roomQueries';
import { getRoomDisplayName, type Room } from '../rooms/roomRecords';
import { useActiveWorkspace } from '../workspace/ActiveWorkspaceContext';
import { useUsersInfo } from '../workspace/profileCache';
import { useCurrentUserId } from '../workspace/useCurrentUserId';
import { useMemberSearch } from '../workspace/useMemberSearch';
import {
  anyConversationKey,
  chosenIds,
  toggled,
  withAuthors,
  withConversations,
  type ChosenConversation,
} from './searchFilterState';
import styles from './SearchScreen.module.css';

/** Further members load once the list is scrolled this close to its end (share of its height). */
const LOAD_MORE_AT = 0.3;

interface Person {
  id: string;
  name: string;
  email?: string;
  picture?: string | null;
}

function nearEnd(event: UIEvent<HTMLElement>): boolean {
  const el = event.currentTarget;
  return el.scrollTop + el.clientHeight >= el.scrollHeight * (1 - LOAD_MORE_AT);
}

/** One choice of a chip's list: pressed when chosen. */
function ChoiceRow({
  chosen,
  title,
  subtitle,
  leading,
  testId,
  onPress,
}: {
  chosen: boolean;
  title: string;
  subtitle?: string;
  leading: ReactNode;
  testId: string;
  onPress(): void;
}) {
  return (
    <li>
      <button
        type="button"
        className={styles.choice}
        aria-pressed={chosen}
        data-testid={testId}
        onClick={onPress}
      >
        {leading}
        <span className={styles.choiceText}>
          <span>{title}</span>
          {subtitle && <span className={styles.muted}>{subtitle}</span>}
        </span>
        {chosen && <Icon name="check" />}
      </button>
    </li>
  );
}

/**
 * A filter chip and its panel: a search field over a list of choices. Closing the panel forgets
 * the typed text.
 */
function ChipPanel({
  id,
  label,
  value,
  active,
  placeholder,
  text,
  onText,
  open,
  onOpen,
  loading,
  onListScroll,
  children,
}: {
  id: 'from' | 'in';
  label: string;
  value: string;
  active: boolean;
  placeholder: string;
  text: string;
  onText(text: string): void;
  open: boolean;
  onOpen(open: boolean): void;
  loading: boolean;
  onListScroll?(event: UIEvent<HTMLElement>): void;
  children: ReactNode;
}) {
  return (
    <Popover
      open={open}
      onOpenChange={(next) => {
        onOpen(next);
        if (!next) onText('');
      }}
      testId={`search-${id}-panel`}
      label={label}
      trigger={
        <button
          type="button"
          className={styles.chip}
          aria-pressed={active}
          data-testid={`search-${id}`}
        >
          <span className={styles.chipLabel}>{label}</span> {value}
        </button>
      }
    >
      <TextInput
        type="search"
        autoFocus
        value={text}
        placeholder={placeholder}
        aria-label={placeholder}
        data-testid={`search-${id}-field`}
        onChange={(e) => onText(e.target.value)}
      />
      <ul className={styles.choices} onScroll={onListScroll}>
        {children}
      </ul>
      {loading && <Spinner size="small" />}
    </Popover>
  );
}

/** The chip's text for its choices: the first name, and "+N" for the others. */
function summary(names: readonly string[], none: string): string {
  if (names.length === 0) return none;
  return names.length === 1 ? names[0]! : `${names[0]} +${names.length - 1}`;
}

function FromChip({
  filter,
  onChange,
}: {
  filter: SearchFilter | undefined;
  onChange(next: SearchFilter | undefined): void;
}) {
  const { t } = useTranslation('messages');
  const { activeWorkspaceId } = useActiveWorkspace();
  const me = useCurrentUserId();
  const [open, setOpen] = useState(false);
  const [text, setText] = useState('');
  const chosen = chosenIds(filter, 'from');
  const profiles = useUsersInfo(chosen);
  const people = useMemberSearch({
    workspaceId: activeWorkspaceId,
    text,
    showScoped: false,
    enabled: open && text.trim() !== '',
  });
  const myProfile = useUsersInfo(me ? [me] : [])[0]?.data;

  const nameOf = (id: string, i: number) =>
    id === AGENT_USER_ID
      ? APP_NAME
      : profiles[i]?.data?.name || profiles[i]?.data?.email || t('search.someone');
  const chosenPeople: Person[] = chosen.map((id, i) => ({
    id,
    name: nameOf(id, i),
    email: id === AGENT_USER_ID ? undefined : (profiles[i]?.data?.email ?? undefined),
    picture: profiles[i]?.data?.picture,
  }));
  const suggestions: Person[] =
    text.trim() === ''
      ? [
          ...(me
            ? [
                {
                  id: me,
                  name: `${myProfile?.name || myProfile?.email || ''} ${t('search.you')}`.trim(),
                  email: myProfile?.email ?? undefined,
                  picture: myProfile?.picture,
                },
              ]
            : []),
          { id: AGENT_USER_ID, name: APP_NAME },
        ]
      : people.members.map((m) => ({ id: m.id, name: m.name, email: m.email, picture: m.picture }));
  const rows = [...chosenPeople, ...suggestions.filter((p) => !chosen.includes(p.id))];
  const toggle = (id: string) => onChange(withAuthors(filter, toggled(chosen, id)));

  return (
    <ChipPanel
      id="from"
      label={t('search.from')}
      value={summary(
        chosenPeople.map((p) => p.name),
        t('search.anyone'),
      )}
      active={chosen.length > 0}
      placeholder={t('search.findPeople')}
      text={text}
      onText={setText}
      open={open}
      onOpen={setOpen}
      loading={people.isFetching}
      onListScroll={(e) => {
        if (nearEnd(e) && people.hasNextPage && !people.isFetchingNextPage) {
          void people.fetchNextPage();
        }
      }}
    >
      {rows.map((person) => (
        <ChoiceRow
          key={person.id}
          chosen={chosen.includes(person.id)}
          title={person.name}
          subtitle={person.email}
          leading={
            <Avatar name={person.name} email={person.email} picture={person.picture} size="sm" />
          }
          testId="search-from-option"
          onPress={() => toggle(person.id)}
        />
      ))}
    </ChipPanel>
  );
}

function describeConversation(room: Room): ChosenConversation {
  const described = toChannelSearchResult(room);
  return {
    id: room.id,
    name: getRoomDisplayName(room),
    channelType: described.channelType,
    memberCount: described.memberCount,
  };
}

/** Chosen conversations described by their room records; one that cannot be is a "Channel". */
export function useChosenConversations(ids: readonly string[], fallbackName: string) {
  const metas = useQueries({ queries: ids.map((id) => roomMetaQuery(id)) });
  return ids.map((id, i): ChosenConversation => {
    const room = metas[i]?.data as Room | undefined;
    return room ? { ...describeConversation(room), id } : { id, name: fallbackName };
  });
}

function InChip({
  filter,
  onChange,
  remember,
}: {
  filter: SearchFilter | undefined;
  onChange(next: SearchFilter | undefined): void;
  /** Tells the screen what a chosen conversation is, for the type chips. */
  remember(conversation: ChosenConversation): void;
}) {
  const { t } = useTranslation('messages');
  const [open, setOpen] = useState(false);
  const [text, setText] = useState('');
  const chosen = chosenIds(filter, 'channelIds');
  const described = useChosenConversations(chosen, t('search.channelType'));
  const found = useSearchChannels(open ? text : '', filter?.channelType);
  const results = (found.data ?? []).map(describeConversation);
  const rows = [...described, ...results.filter((r) => !chosen.includes(r.id))];
  const toggle = (conversation: ChosenConversation) => {
    remember(conversation);
    onChange(withConversations(filter, toggled(chosen, conversation.id)));
  };

  return (
    <ChipPanel
      id="in"
      label={t('search.in')}
      value={summary(
        described.map((c) => c.name),
        t(anyConversationKey(filter?.channelType)),
      )}
      active={chosen.length > 0}
      placeholder={t('search.findConversations')}
      text={text}
      onText={setText}
      open={open}
      onOpen={setOpen}
      loading={found.isFetching}
    >
      {rows.map((conversation) => (
        <ChoiceRow
          key={conversation.id}
          chosen={chosen.includes(conversation.id)}
          title={conversation.name}
          leading={<Icon name="hash" />}
          testId="search-in-option"
          onPress={() => toggle(conversation)}
        />
      ))}
    </ChipPanel>
  );
}

/**
 * "From", "In" and "Clear" of the search screen. The choices live in the route's filter, so a
 * reload brings them back: people are looked up by id, conversations by their room records.
 */
export function SearchFilterChips({
  filter,
  onChange,
  remember,
}: {
  filter: SearchFilter | undefined;
  onChange(next: SearchFilter | undefined): void;
  remember(conversation: ChosenConversation): void;
}) {
  const { t } = useTranslation('messages');
  const [generation, setGeneration] = useState(0);
  return (
    <>
      <FromChip key={`from-${generation}`} filter={filter} onChange={onChange} />
      <InChip key={`in-${generation}`} filter={filter} onChange={onChange} remember={remember} />
      <button
        type="button"
        className={styles.clear}
        data-testid="search-clear"
        disabled={!filter}
        onClick={() => {
          // A new generation drops what either chip's search field held.
          setGeneration((g) => g + 1);
          onChange(undefined);
        }}
      >
        {t('search.clear')}
      </button>
    </>
  );
}
