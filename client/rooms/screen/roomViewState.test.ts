import { describe, expect, it, vi } from 'vitest';
import { ERoomMain, ERoomPanel, ERoomTab } from '../../core/navigation/routes';
import {
  buildRoomViewAddress,
  createRoomView,
  getRoomTab,
  isRoomAreaPath,
  readRoomViewState,
  type RoomViewState,
} from './roomViewState';

function split(address: string): { pathname: string; search: string } {
  const at = address.indexOf('?');
  return at < 0
    ? { pathname: address, search: '' }
    : { pathname: address.slice(0, at), search: address.slice(at + 1) };
}

/** A view over a fake address bar that records every rewrite. */
function viewAt(address: string) {
  let current = split(address);
  const replace = vi.fn((url: string) => {
    current = split(url);
  });
  const onPanelOpened = vi.fn();
  const onPanelClosed = vi.fn();
  const view = createRoomView({ location: () => current, replace, onPanelOpened, onPanelClosed });
  return {
    view,
    replace,
    onPanelOpened,
    onPanelClosed,
    address: () => (current.search ? `${current.pathname}?${current.search}` : current.pathname),
    go(next: string) {
      current = split(next);
      view.sync();
    },
  };
}

describe('room view state in the address', () => {
  // Each row: an address, what it restores, and the address written back for that state.
  const rows: {
    name: string;
    address: string;
    state: Partial<RoomViewState>;
    written: string;
  }[] = [
    {
      name: 'reply thread and files panel at a path',
      address: '/r/x?main=replies&threadRootId=t&panel=files&path=a',
      state: {
        main: ERoomMain.Replies,
        mainParams: { threadRootId: 't' },
        panel: ERoomPanel.Files,
        panelParams: { path: 'a' },
      },
      written: '/r/x?main=replies&threadRootId=t&panel=files&path=a',
    },
    {
      name: 'an unknown panel opens none and drops its parameters',
      address: '/r/x?panel=gallery&path=a',
      state: { main: ERoomMain.Channel, panel: null, panelParams: {} },
      written: '/r/x',
    },
    {
      name: 'a thread root without main=replies stays in the channel',
      address: '/r/x?threadRootId=t&messageId=m',
      state: { main: ERoomMain.Channel, mainParams: { threadRootId: 't', messageId: 'm' } },
      written: '/r/x?messageId=m',
    },
    {
      name: 'a bad attachment index is ignored, the list is kept in order',
      address: '/r/x?panel=files&attachments=b&attachments=a&attachmentIndex=two',
      state: { panel: ERoomPanel.Files, panelParams: { attachments: ['b', 'a'] } },
      written: '/r/x?panel=files&attachments=b&attachments=a',
    },
    {
      name: 'a negative index is ignored too',
      address: '/r/x?panel=files&attachments=a&attachmentIndex=-1',
      state: { panel: ERoomPanel.Files, panelParams: { attachments: ['a'] } },
      written: '/r/x?panel=files&attachments=a',
    },
    {
      name: 'a good index comes back as a number',
      address: '/r/x?panel=code-preview&attachments=a&attachmentIndex=3&attachmentId=f',
      state: {
        panel: ERoomPanel.CodePreview,
        panelParams: { attachments: ['a'], attachmentIndex: 3, attachmentId: 'f' },
      },
      written: '/r/x?panel=code-preview&attachmentId=f&attachments=a&attachmentIndex=3',
    },
    {
      name: 'tasks and runs go by snake case in the address',
      address: '/r/x?panel=runs&task_id=k&run_id=u',
      state: { panel: ERoomPanel.Runs, panelParams: { taskId: 'k', runId: 'u' } },
      written: '/r/x?panel=runs&task_id=k&run_id=u',
    },
    {
      name: "the DM list's filter and the recipient selector survive",
      address: '/d/x?filter=unread&selecting=true&panel=files',
      state: { panel: ERoomPanel.Files },
      written: '/d/x?filter=unread&selecting=true&panel=files',
    },
    {
      name: 'a search keeps its query and filter ahead of the view keys',
      address: '/q/r/x?q=plan&filter=%7B%7D&main=replies&threadRootId=t',
      state: { main: ERoomMain.Replies, mainParams: { threadRootId: 't' } },
      written: '/q/r/x?q=plan&filter=%7B%7D&main=replies&threadRootId=t',
    },
  ];

  it.each(rows)('$name', ({ address, state, written }) => {
    const { pathname, search } = split(address);
    const read = readRoomViewState(new URLSearchParams(search));
    expect(read).toMatchObject(state);
    expect(buildRoomViewAddress(pathname, new URLSearchParams(search), read)).toBe(written);
  });

  it('never gives the bare search path the view keys', () => {
    const open: RoomViewState = {
      main: ERoomMain.Replies,
      mainParams: { threadRootId: 't', messageId: 'm' },
      panel: ERoomPanel.Files,
      panelParams: { path: 'a' },
    };
    expect(buildRoomViewAddress('/q', new URLSearchParams('q=hi&filter=f'), open)).toBe(
      '/q?q=hi&filter=f',
    );
    const t = viewAt('/q?q=hi');
    t.view.setPanel(ERoomPanel.Files, { path: 'a' });
    t.view.setMain(ERoomMain.Replies, { threadRootId: 't', messageId: 'm' });
    expect(t.address()).toBe('/q?q=hi');
    expect(t.replace).not.toHaveBeenCalled();
  });

  it.each([
    ['/r', true],
    ['/r/x', true],
    ['/n/1/r/x', true],
    ['/b/2/r/x', true],
    ['/live/x', true],
    ['/q', true],
    ['/rooms', false],
    ['/settings', false],
    ['/', false],
  ])('%s is a room area: %s', (path, expected) => {
    expect(isRoomAreaPath(path)).toBe(expected);
  });

  it.each([
    ['/r/x', ERoomTab.Threads],
    ['/d/x', ERoomTab.DMs],
    ['/live/x', ERoomTab.Live],
    ['/n/1/r/x', ERoomTab.Threads],
    ['/q/r/x', ERoomTab.Threads],
  ])('the tab of %s is %s', (path, tab) => {
    expect(getRoomTab(path)).toBe(tab);
  });
});

describe('room view engine', () => {
  it('writes the address in place, keeping keys it does not own, and only on a change', () => {
    const t = viewAt('/d/x?selecting=true&filter=unread');
    t.view.setPanel(ERoomPanel.Files, { path: 'docs' });
    expect(t.address()).toBe('/d/x?selecting=true&filter=unread&panel=files&path=docs');
    t.view.setPanel(ERoomPanel.Files, { path: 'docs' });
    t.view.updatePanelParams({ path: 'docs' });
    expect(t.replace).toHaveBeenCalledTimes(1);

    t.view.setMain(ERoomMain.Replies, { threadRootId: 't' });
    expect(t.address()).toBe(
      '/d/x?selecting=true&filter=unread&main=replies&threadRootId=t&panel=files&path=docs',
    );
    t.view.setPanel(null);
    expect(t.view.get().panelParams).toEqual({});
    expect(t.address()).toBe('/d/x?selecting=true&filter=unread&main=replies&threadRootId=t');
  });

  it('follows the address without writing it back', () => {
    const listener = vi.fn();
    const t = viewAt('/r/x');
    t.view.subscribe(listener);
    t.go('/r/x?panel=tasks&task_id=k');
    expect(t.view.get()).toMatchObject({ panel: ERoomPanel.Tasks, panelParams: { taskId: 'k' } });
    expect(listener).toHaveBeenCalledTimes(1);
    // Another screen's key changing is no change of the view.
    t.go('/r/x?panel=tasks&task_id=k&hint=1');
    expect(listener).toHaveBeenCalledTimes(1);
    expect(t.replace).not.toHaveBeenCalled();
  });

  it('steps the left side panel aside while a panel is open, once per opening', () => {
    const t = viewAt('/r/x');
    t.view.setPanel(ERoomPanel.Files);
    t.view.setPanel(ERoomPanel.Connectors);
    expect(t.onPanelOpened).toHaveBeenCalledTimes(1);
    t.view.setPanel(null);
    expect(t.onPanelClosed).toHaveBeenCalledTimes(1);
  });

  it('leaves an address outside the room areas alone', () => {
    const t = viewAt('/settings?tab=1');
    t.view.setPanel(ERoomPanel.Files);
    expect(t.replace).not.toHaveBeenCalled();
  });

  it('keeps the panel width between a quarter and three quarters', () => {
    const t = viewAt('/r/x');
    expect(t.view.getPanelShare()).toBe(50);
    t.view.setPanelShare(10);
    expect(t.view.getPanelShare()).toBe(25);
    t.view.setPanelShare(90);
    expect(t.view.getPanelShare()).toBe(75);
    t.view.setPanelShare(Number.NaN);
    expect(t.view.getPanelShare()).toBe(50);
  });
});

describe('room view engine and the side panel', () => {
  it('gives the side panel back when the address closes the panel or the area goes', () => {
    const t = viewAt('/r/x');
    t.view.setPanel(ERoomPanel.Files);
    t.go('/r/y');
    expect(t.onPanelClosed).toHaveBeenCalledTimes(1);
    t.go('/r/y?panel=runs');
    expect(t.onPanelOpened).toHaveBeenCalledTimes(2);
    t.view.dispose();
    expect(t.onPanelClosed).toHaveBeenCalledTimes(2);
  });
});
