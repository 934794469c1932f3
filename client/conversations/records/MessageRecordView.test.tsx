// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { loadLanguageTables } from '../../core/i18n/translationTables';
import { AGENT_USER_ID } from '../messages/agentIdentity';
import type { MessageRecord } from '../messages/messageRecord';
import { MessageRecordView } from './MessageRecordView';
import { roomMessageStore } from '../messages/RoomMessageStore';
import { fakeController, ME, record, renderInView, ROOM } from './testing';

beforeAll(() => loadLanguageTables('en'));
beforeEach(() => {
  // Profiles of people are never fetched in these tests.
  vi.stubGlobal(
    'fetch',
    vi.fn(async () => new Response('{}', { status: 404 })),
  );
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const agent = (fields: Partial<MessageRecord> & { id: string }) =>
  record({ role: 'assistant', userId: AGENT_USER_ID, userName: 'Nimbrel', ...fields });

const slot = (fields: Partial<MessageRecord> = {}) =>
  agent({
    id: 'm1_response_slot',
    triggeringMessageId: 'm1',
    threadRootId: 'm1',
    isEphemeral: true,
    ...fields,
  });

describe('a record as the list draws it', () => {
  it.each<[string, MessageRecord, string]>([
    [
      'a pending answer as grey dots',
      slot({ category: 'pending_status', content: [] }),
      'dots-pending',
    ],
    [
      'an empty slot as grey dots',
      slot({ category: 'response_slot', content: [] }),
      'dots-pending',
    ],
    [
      'a thinking answer as accent dots',
      slot({ category: 'status', content: [] }),
      'dots-thinking',
    ],
  ])('shows %s and no body', (_name, shown, testId) => {
    renderInView(<MessageRecordView record={shown} />);
    expect(screen.getByTestId(testId)).toBeTruthy();
    expect(screen.queryByTestId('message-body')).toBeNull();
  });

  it('draws own messages on their own side, others with name and time, and groups follow-ups', () => {
    const view = renderInView(
      <>
        <MessageRecordView record={record({ id: 'a', userId: ME, userName: 'Me' })} />
        <MessageRecordView record={record({ id: 'b' })} />
        <MessageRecordView record={record({ id: 'c' })} display={{ grouped: true }} />
      </>,
    );
    const [own, other, grouped] = view.container.querySelectorAll('[data-testid="message"]');
    expect(own!.getAttribute('data-own')).toBe('true');
    expect(own!.textContent).not.toContain('Me');
    expect(other!.textContent).toContain('Ann Lee');
    expect(other!.querySelector('time')).not.toBeNull();
    expect(grouped!.textContent).toBe('text of c');
  });

  it("draws the agent's mark at once, with nothing to load", () => {
    renderInView(
      <MessageRecordView record={agent({ id: 'a', content: [{ type: 'text', text: 'hi' }] })} />,
    );
    const avatar = screen.getByTestId('avatar');
    expect(avatar.getAttribute('data-mark')).toBe('agent');
    expect(avatar.querySelector('svg')).not.toBeNull();
    expect(avatar.querySelector('img')).toBeNull();
  });

  it('says "Just now" until the service has it, then the time, and when it was edited', () => {
    renderInView(
      <>
        <MessageRecordView record={record({ id: 'a', isEphemeral: true })} />
        <MessageRecordView
          record={record({ id: 'b', editedAt: new Date(2026, 11, 1, 9, 45).toISOString() })}
        />
      </>,
    );
    expect(screen.getByText('Just now')).toBeTruthy();
    expect(screen.getByText('9:30 AM')).toBeTruthy();
    expect(screen.getByText('(Edited at 9:45 AM)')).toBeTruthy();
  });

  it('shows a deleted message as deleted, and a failed send as a notice', () => {
    renderInView(
      <>
        <MessageRecordView record={record({ id: 'a', isDeleted: true })} />
        <MessageRecordView
          record={record({
            id: 'x_error',
            role: 'system',
            category: 'error',
            content: [{ type: 'text', text: 'Too long\\nby far' }],
          })}
        />
      </>,
    );
    expect(screen.getByText('This message was deleted.')).toBeTruthy();
    expect(screen.queryByText('text of a')).toBeNull();
    expect(screen.getByTestId('error-notice').textContent).toBe('Too long\nby far');
  });

  it("offers to ask again for an answer that failed under the user's own message", () => {
    roomMessageStore.set(ROOM, record({ id: 'm1', userId: ME }));
    roomMessageStore.set(ROOM, record({ id: 'm2', userId: 'u-ann' }));
    const notice = (triggeringMessageId: string) =>
      record({
        id: `${triggeringMessageId}_error`,
        role: 'system',
        category: 'error',
        triggeringMessageId,
        content: [{ type: 'text', text: 'The agent failed' }],
      });
    const { controller } = renderInView(
      <>
        <MessageRecordView record={notice('m1')} />
        <MessageRecordView record={notice('m2')} />
      </>,
    );
    const retries = screen.getAllByTestId('error-retry');
    expect(retries).toHaveLength(1);
    fireEvent.click(retries[0]!);
    expect(controller.handleRegenerateMessage).toHaveBeenCalledWith('m1');
    roomMessageStore.clearRoom(ROOM);
  });

  it('offers Stop on an answer in progress, and stops it', () => {
    const controller = fakeController(new Set(['m1']));
    renderInView(
      <MessageRecordView record={slot({ content: [{ type: 'text', text: 'Half an ans' }] })} />,
      { controller },
    );
    fireEvent.click(screen.getByTestId('stop-answer'));
    expect(controller.handleCancelMessage).toHaveBeenCalledWith('m1', 'm1');
  });

  it('draws steps open while they run and closed with "Done" once finished', () => {
    renderInView(
      <MessageRecordView
        record={slot({
          content: [
            { type: 'text', text: '', msgType: 'step_start' },
            { type: 'text', text: 'search: cats', msgType: 'tool_use' },
            { type: 'text', text: '', msgType: 'step_end' },
            { type: 'text', text: 'Compare', msgType: 'step_start' },
            { type: 'code', code: 'cats.sort()', isComplete: false },
          ],
        })}
      />,
    );
    const [first, second] = screen.getAllByTestId('step');
    expect(first!.textContent).toContain('Working...');
    expect(first!.textContent).toContain('Done');
    expect(first!.textContent).not.toContain('search: cats');
    // The running step is open, and its streamed code shows although the part has no text.
    expect(second!.textContent).toContain('Compare');
    expect(second!.textContent).toContain('cats.sort()');

    fireEvent.click(first!.querySelector('button')!);
    expect(first!.textContent).toContain('search: cats');
  });

  it('titles program output by its outcome and copies it', async () => {
    vi.useFakeTimers();
    const writeText = vi.fn(async () => undefined);
    vi.stubGlobal('navigator', { ...navigator, clipboard: { writeText } });
    renderInView(
      <MessageRecordView
        record={agent({
          id: 'a1',
          threadRootId: 'm1',
          content: [
            { type: 'code_result', outcome: 'OUTCOME_OK', output: '42' },
            { type: 'code_result', outcome: 'OUTCOME_DEADLINE_EXCEEDED', output: 'timeout' },
          ],
        })}
      />,
    );
    const [ok, failed] = screen.getAllByTestId('output-box');
    expect(ok!.querySelector('header')!.textContent).toBe('Output');
    expect(failed!.querySelector('header')!.textContent).toBe('Error');

    await act(async () => fireEvent.click(ok!.querySelector('button')!));
    expect(writeText).toHaveBeenCalledWith('42');
    expect(ok!.textContent).toContain('Copied');
    await act(async () => vi.advanceTimersByTime(2000));
    expect(ok!.textContent).not.toContain('Copied');
  });

  it('leads from a reply posted to the room, and from a reply summary, into the thread', () => {
    const { info } = renderInView(
      <>
        <MessageRecordView
          record={record({
            id: 'r1',
            threadRootId: 'root-1',
            isBroadcast: true,
            threadRootPreview: 'Shall we ship?',
          })}
        />
        <MessageRecordView
          record={record({
            id: 'root-2',
            replyMetadata: {
              totalReplyCount: 3,
              firstParticipantIds: [AGENT_USER_ID, 'u-bo'],
              uniqueParticipantCount: 4,
              lastActivityAt: new Date(2020, 0, 1).toISOString(),
            },
          })}
        />
      </>,
      { repliesEnabled: true },
    );
    expect(screen.getByText(/replied to:/).textContent).toBe('replied to: Shall we ship?');
    fireEvent.click(screen.getByText('View all replies'));
    expect(info.openThread).toHaveBeenCalledWith('root-1');

    const summary = screen.getByTestId('reply-summary');
    expect(summary.textContent).toContain('3 replies');
    expect(summary.textContent).toContain('+2');
    expect(summary.textContent).toContain('Last reply Jan 1st, 2020');
    fireEvent.click(summary);
    expect(info.openThread).toHaveBeenCalledWith('root-2');
  });

  it('clamps long bodies only when asked, and never while streaming', () => {
    renderInView(
      <>
        <MessageRecordView record={record({ id: 'a' })} />
        <MessageRecordView record={slot({ content: [{ type: 'text', text: 'x' }] })} />
      </>,
      { clampBodies: true },
    );
    const [stored, streaming] = screen.getAllByTestId('message-body');
    expect(stored!.parentElement!.className).toMatch(/clamped/);
    expect(streaming!.parentElement!.className).not.toMatch(/clamped/);
  });
});
