import { useEffect, useRef, useState, type UIEvent } from 'react';
import { useSearchParams } from 'react-router';
import { useTranslation } from '../core/i18n/useTranslation';
import { CenteredView } from '../core/ui/CenteredView';
import { Spinner } from '../core/ui/Spinner';
import { useActiveWorkspace } from './ActiveWorkspaceContext';
import { SettingsScreenHeader } from './SettingsScreenHeader';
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
import { RemoveMemberDialog } from './RemoveMemberDialog';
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

const chip = (selected: boolean) =>
  ({
    padding: '4px 12px',
    borderRadius: 14,
    border: '1px solid rgba(128, 128, 128, 0.4)',
    background: selected ? 'rgba(80, 130, 255, 0.2)' : 'transparent',
    color: 'inherit',
    cursor: 'pointer',
  }) as const;

export function PeopleScreen() {
  const { t } = useTranslation('members');
  const [params, setParams] = useSearchParams();
  const { isLoading, activeWorkspace, activeWorkspaceId, currentRole } = useActiveWorkspace();
  const viewerId = useCurrentUserId();
  const [text, setText] = useState('');
  const [dialog, setDialog] = useState<OpenDialog>(null);
  const [addOpen, setAddOpen] = useState(false);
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
        <p style={{ margin: 0 }}>{t('workspaces:loading')}</p>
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

  const onAction = (member: WorkspaceMember, key: MemberMenuItem['key']) => {
    if (key === 'leave') setDialog({ kind: 'leave' });
    else if (key === 'manage') setDialog({ kind: 'manage', member });
    else if (key === 'remove' || key === 'deactivate') setDialog({ kind: 'remove', member });
    else if (key === 'block' || key === 'unblock') void actions.setBlocked(member, key === 'block');
  };

  const onScroll = (event: UIEvent<HTMLDivElement>) => {
    const el = event.currentTarget;
    const remaining = el.scrollHeight - el.scrollTop - el.clientHeight;
    if (remaining <= el.clientHeight * END_REACHED_THRESHOLD && hasNextPage) {
      if (!isFetchingNextPage) void fetchNextPage();
    }
  };

  return (
    <main
      data-testid="people-screen"
      style={{
        flex: 1,
        display: 'flex',
        flexDirection: 'column',
        minHeight: 0,
        padding: 16,
        gap: 12,
        color: 'CanvasText',
        fontFamily: 'Inter, system-ui, sans-serif',
      }}
    >
      <SettingsScreenHeader title={t('title')} backLabel={t('back')}>
        <div style={{ position: 'relative' }}>
          <button type="button" aria-haspopup="menu" onClick={() => setAddOpen((v) => !v)}>
            {t('add')}
          </button>
          {addOpen && (
            <p
              role="status"
              style={{
                position: 'absolute',
                right: 0,
                top: '100%',
                width: 240,
                margin: 0,
                padding: 8,
                borderRadius: 8,
                background: 'Canvas',
                boxShadow: '0 4px 16px rgba(0, 0, 0, 0.25)',
                zIndex: 20,
              }}
            >
              {t('addUnavailable')}
            </p>
          )}
        </div>
      </SettingsScreenHeader>
      <div role="tablist" style={{ display: 'flex', gap: 8, flexWrap: 'wrap' }}>
        {peopleTabs(canSeeAll).map((tab) => (
          <button
            key={tab}
            type="button"
            role="tab"
            data-testid={`people-tab-${tab}`}
            aria-selected={filter === tab}
            onClick={() => selectTab(tab)}
            style={chip(filter === tab)}
          >
            {tabLabel(tab)}
          </button>
        ))}
      </div>
      {filter === EPeopleFilter.Personal ? (
        <p style={{ margin: 0 }}>{t('personalUnavailable')}</p>
      ) : (
        <>
          <label style={{ display: 'flex', flexDirection: 'column', gap: 4 }}>
            <span style={{ fontSize: 12, opacity: 0.7 }}>{t('searchLabel')}</span>
            <input
              type="search"
              data-testid="member-search"
              value={text}
              placeholder={t('searchPlaceholder')}
              onChange={(event) => setText(event.target.value)}
            />
          </label>
          {filter === EPeopleFilter.All && <p style={{ margin: 0 }}>{t('allNote')}</p>}
          <div
            ref={list}
            data-testid="member-list"
            onScroll={onScroll}
            style={{ flex: 1, minHeight: 0, overflow: 'auto' }}
          >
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
                onAction={(key) => onAction(member, key)}
              />
            ))}
            {search.isSuccess && search.members.length === 0 && (
              <p style={{ margin: 8, opacity: 0.7 }}>{t('empty')}</p>
            )}
            {search.isFetching && (
              <div style={{ display: 'flex', justifyContent: 'center', padding: 8 }}>
                <Spinner size="small" />
              </div>
            )}
            {search.isError && (
              <p role="alert" data-testid="member-list-error" style={{ margin: 8 }}>
                {search.error.message || t('loadError')}
              </p>
            )}
          </div>
        </>
      )}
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
    </main>
  );
}
