import { useCallback, useEffect, useRef, useState, type UIEvent } from 'react';
import { useSearchParams } from 'react-router';
import { useTranslation } from '../core/i18n/useTranslation';
import { Button } from '../core/ui/Button';
import { CenteredView } from '../core/ui/CenteredView';
import { Field, TextInput } from '../core/ui/Field';
import { Popover } from '../core/ui/Popover';
import { Muted } from '../core/ui/Screen';
import { Spinner } from '../core/ui/Spinner';
import { Tabs } from '../core/ui/Tabs';
import { useActiveWorkspace } from './ActiveWorkspaceContext';
import { LeaveWorkspaceDialog } from './LeaveWorkspaceDialog';
import { ManageMembershipDialog } from './ManageMembershipDialog';
import { MemberRow } from './MemberRow';
import {
  EPeopleFilter,
  memberMenu,
  peopleTabs,
  selectPeopleFilter,
  type MemberMenuItem,
} from './memberRules';
import styles from './PeopleScreen.module.css';
import { RemoveMemberDialog } from './RemoveMemberDialog';
import { SettingsScreen } from './SettingsScreen';
import { useCurrentUserId } from './useCurrentUserId';
import { useMemberActions } from './useMemberActions';
import { useMemberSearch } from './useMemberSearch';
import { useWorkspaceDomainInfo } from './useWorkspaceDomainInfo';
import { isPersonalWorkspace, type WorkspaceMember } from './workspaceRecords';
import { isWorkspaceAdminOrAbove } from './workspaceRoles';

// The next page loads once the end of the list is within this share of the visible height.
const END_REACHED_THRESHOLD = 0.2;

type OpenDialog =
  | { kind: 'manage'; member: WorkspaceMember }
  | { kind: 'remove'; member: WorkspaceMember }
  | { kind: 'leave' }
  | null;

export function PeopleScreen() {
  const { t } = useTranslation('members');
  const [params, setParams] = useSearchParams();
  const { isLoading, activeWorkspace, activeWorkspaceId, currentRole } = useActiveWorkspace();
  const viewerId = useCurrentUserId();
  const [text, setText] = useState('');
  const [dialog, setDialog] = useState<OpenDialog>(null);
  const actions = useMemberActions();

  const personal = isPersonalWorkspace(activeWorkspace);
  const canSeeAll = !personal && !!activeWorkspace && isWorkspaceAdminOrAbove(currentRole);
  const filter = selectPeopleFilter(params.get('filter'), canSeeAll);
  const search = useMemberSearch({
    workspaceId: activeWorkspaceId,
    text,
    showScoped: filter === EPeopleFilter.All,
    enabled: filter !== EPeopleFilter.Personal,
  });
  const domainInfo = useWorkspaceDomainInfo(activeWorkspaceId, dialog?.kind === 'manage');
  const list = useRef<HTMLDivElement>(null);
  const { hasNextPage, isFetchingNextPage, fetchNextPage } = search;
  const { setBlocked } = actions;
  const onAction = useCallback(
    (member: WorkspaceMember, key: MemberMenuItem['key']) => {
      if (key === 'leave') setDialog({ kind: 'leave' });
      else if (key === 'manage') setDialog({ kind: 'manage', member });
      else if (key === 'remove' || key === 'deactivate') setDialog({ kind: 'remove', member });
      else if (key === 'block' || key === 'unblock') void setBlocked(member, key === 'block');
    },
    [setBlocked],
  );

  // A page that does not fill the list cannot be scrolled to its end: ask for the next one.
  useEffect(() => {
    const el = list.current;
    if (!el || !hasNextPage || isFetchingNextPage) return;
    if (el.scrollHeight - el.clientHeight <= el.clientHeight * END_REACHED_THRESHOLD) {
      void fetchNextPage();
    }
  }, [search.members.length, hasNextPage, isFetchingNextPage, fetchNextPage]);

  if (isLoading) {
    return (
      <CenteredView testId="people-loading">
        <Spinner size="large" />
        <p>{t('workspaces:loading')}</p>
      </CenteredView>
    );
  }

  const tabLabel = (tab: EPeopleFilter) => {
    if (tab === EPeopleFilter.All) return t('tabs.all');
    if (tab === EPeopleFilter.Personal) return t('tabs.personal');
    return activeWorkspace?.name || t('tabs.workspace');
  };

  const selectTab = (tab: EPeopleFilter) => {
    const next = new URLSearchParams(params);
    next.set('filter', tab);
    setParams(next, { replace: true });
  };

  const onScroll = (event: UIEvent<HTMLDivElement>) => {
    const el = event.currentTarget;
    const remaining = el.scrollHeight - el.scrollTop - el.clientHeight;
    if (remaining <= el.clientHeight * END_REACHED_THRESHOLD && hasNextPage) {
      if (!isFetchingNextPage) void fetchNextPage();
    }
  };

  return (
    <SettingsScreen
      testId="people-screen"
      title={t('title')}
      backLabel={t('back')}
      width="lg"
      fill
      actions={
        <Popover
          align="end"
          label={t('add')}
          trigger={
            <Button variant="primary" icon="user-plus">
              {t('add')}
            </Button>
          }
        >
          <p role="status" className={styles.popoverText}>
            {t('addUnavailable')}
          </p>
        </Popover>
      }
    >
      <Tabs
        value={filter}
        onChange={selectTab}
        label={t('title')}
        items={peopleTabs(canSeeAll).map((tab) => ({
          value: tab,
          label: tabLabel(tab),
          testId: `people-tab-${tab}`,
        }))}
      >
        {filter === EPeopleFilter.Personal ? (
          <Muted>{t('personalUnavailable')}</Muted>
        ) : (
          <>
            <div className={styles.search}>
              <Field label={t('searchLabel')}>
                {(control) => (
                  <TextInput
                    {...control}
                    type="search"
                    data-testid="member-search"
                    value={text}
                    placeholder={t('searchPlaceholder')}
                    onChange={(event) => setText(event.target.value)}
                  />
                )}
              </Field>
            </div>
            {filter === EPeopleFilter.All && <Muted>{t('allNote')}</Muted>}
            <div ref={list} data-testid="member-list" onScroll={onScroll} className={styles.list}>
              {search.members.map((member) => (
                <MemberRow
                  key={member.id}
                  member={member}
                  isSelf={member.id === viewerId}
                  showRole={!personal}
                  menu={memberMenu({
                    member,
                    viewerId,
                    viewerRole: currentRole,
                    loaded: search.members,
                    personalWorkspace: personal,
                  })}
                  onAction={onAction}
                />
              ))}
              {search.isSuccess && search.members.length === 0 && <Muted>{t('empty')}</Muted>}
              {search.isFetching && (
                <div className={styles.status}>
                  <Spinner size="small" />
                </div>
              )}
              {search.isError && (
                <p role="alert" data-testid="member-list-error" className={styles.error}>
                  {search.error.message || t('loadError')}
                </p>
              )}
            </div>
          </>
        )}
      </Tabs>
      {dialog?.kind === 'leave' && <LeaveWorkspaceDialog onClose={() => setDialog(null)} />}
      {dialog?.kind === 'remove' && (
        <RemoveMemberDialog
          member={dialog.member}
          onConfirm={() => actions.deactivate(dialog.member)}
          onClose={() => setDialog(null)}
        />
      )}
      {dialog?.kind === 'manage' && (
        <ManageMembershipDialog
          member={dialog.member}
          viewerId={viewerId}
          viewerRole={currentRole}
          subdomain={domainInfo.data?.currentSubdomain}
          onSave={(role, visibility) => actions.updateMembership(dialog.member, role, visibility)}
          onClose={() => setDialog(null)}
        />
      )}
    </SettingsScreen>
  );
}
