import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { saveScreenshot } from '../support/look';
import { APP_ORIGIN } from '../support/paths';
import { waitFor } from '../support/process';
import { CURRENT_USER_SCRIPT, messageId, type ScriptedRoom } from '../support/scripted-room';
import { startScriptedService, type ScriptedService } from '../support/scripted-service';
import { startService, type Service } from '../support/service';
import type { ShellApp } from '../support/shell';
import { launchShellAgainst, submitProviderPage } from '../support/shell-signin';

// A room in the real shell: open it, send a message, and watch the agent's answer stream in and
// complete. The room's description and history come from a front before the stand-in, which
// also plays the service's side of the room's chat stream.

const ROOM = 'shell-room';
const ENTER = '\uE007';
const LONG = 30_000;

describe('a conversation in the desktop shell', () => {
  let service: Service;
  let front: ScriptedService;
  let app: ShellApp;
  let room: ScriptedRoom;

  const query = <T>(script: string, ...args: unknown[]) => app.session.execute<T>(script, ...args);
  const shown = (selector: string) =>
    query<boolean>('return !!document.querySelector(args[0]);', selector);
  const textOf = (selector: string) =>
    query<string>('return document.querySelector(args[0])?.textContent ?? "";', selector);
  const screenshot = async (name: string) => {
    // Pictures (the agent's avatar) decode a moment after their rows are drawn.
    await waitFor('the pictures decoded', () =>
      query<boolean>(`return [...document.images].every((img) => img.complete);`),
    );
    const png = await app.session.command<string>('GET', '/screenshot');
    saveScreenshot(`shell-${name}`, Buffer.from(png, 'base64'));
  };

  beforeAll(async () => {
    service = await startService();
    const start = Date.now() - 6 * 3_600_000;
    room = {
      roomId: ROOM,
      meta: { id: ROOM, name: 'launch-plans', member_count: 3, replies_enabled: false },
      messages: [
        ['Ann Lee', 'Can someone compare the hosting plans before Friday?'],
        ['Bo Tran', 'I looked at two of them last week; the storage limits differ a lot.'],
        ['Ann Lee', 'Let us ask the agent for a summary.'],
      ].map(([name, text], n) => ({
        id: messageId(n),
        role: 'user',
        type: 'text',
        content: [{ type: 'text', text }],
        timestamp: new Date(start + n * 600_000).toISOString(),
        user_id: `u-${n}`,
        user_name: name,
      })),
    };
    front = await startScriptedService(service, room);
    app = await launchShellAgainst(service, [], { apiOrigin: front.origin });
  });
  afterAll(async () => {
    await app?.close();
    await front?.close();
    await service?.close();
  });

  it('opens a room, sends a message and shows the streamed answer once complete', async () => {
    await waitFor('the sign-in screen', () => shown('[data-testid="login-screen"]'), LONG);
    await query(`document.querySelector('[data-testid="login-email"]').click();`);
    await submitProviderPage(app.session, service, 'shell-reader@example.test');
    await waitFor('the signed-in area', () => shown('[data-testid="signed-in-area"]'), LONG);
    const me = await query<{ id: string; name: string }>(CURRENT_USER_SCRIPT);

    await app.session.navigate(`${APP_ORIGIN}/r/${ROOM}`);
    await waitFor(
      'the room drawn',
      async () =>
        !(await shown('[data-testid="list-cover"]')) &&
        (await shown('[data-testid="composer-input"]')),
      LONG,
    );
    await waitFor(
      'the room named, and its history',
      async () =>
        (await textOf('[data-testid="room-title"]')) === 'launch-plans' &&
        (await textOf('[data-testid="room-view"]')).includes('storage limits differ'),
      LONG,
    );

    await app.session.type('[data-testid="composer-input"]', 'Compare the hosting plans');
    await waitFor(
      'the box expanded with its text',
      async () => (await textOf('[data-testid="composer-input"]')) === 'Compare the hosting plans',
      LONG,
    );
    await screenshot('composer-typed-light');
    await app.session.type('[data-testid="composer-input"]', ENTER);
    const sent = await waitFor(
      'the message on the chat stream',
      () => front.commands.find((c) => c.name === 'send_message')?.args,
      LONG,
    );
    expect(sent.message).toBe('Compare the hosting plans');
    const clientId = String(sent.original_message_id);
    const id = messageId(10);
    const about = { triggering_message_id: id, thread_root_id: id };
    front.emit({ event: 'message_accepted', original_message_id: clientId });
    const mine = {
      id,
      role: 'user',
      type: 'text',
      content: [{ type: 'text', text: 'Compare the hosting plans' }],
      timestamp: new Date().toISOString(),
      user_id: me.id,
      user_name: me.name,
      original_message_id: clientId,
    };
    front.emit({ event: 'new_message', ...mine });
    room.messages.push(mine);
    front.emit({
      event: 'status_update',
      status: 'thinking',
      original_message_id: clientId,
      ...about,
    });

    const answer = [
      'The basic plan suits a small team: 50 GB of storage and e-mail support.',
      'The pro plan adds 1 TB of storage, single sign-on and a support line.',
      'For the launch, the pro plan is worth its price if more than ten people share files.',
    ];
    const steps = [
      { content: 'Comparing plans', msg_type: 'step_start' },
      { msg_type: 'tool_use', name: 'web_search', args_summary: 'hosting plans' },
      { content: '', msg_type: 'step_end' },
    ];
    for (let n = 1; n <= answer.length; n++) {
      front.emit({
        event: 'ai_chunk_broadcast',
        ...about,
        content: '',
        messages_until_now: [...steps, { content: answer.slice(0, n).join('\n\n') }],
      });
      await waitFor(
        'the answer growing',
        async () => (await textOf('[data-streaming="true"]')).includes(answer[n - 1]!),
        LONG,
      );
    }
    expect(await shown('[data-testid="stop-answer"]')).toBe(true);

    const stored = {
      id: messageId(11),
      role: 'assistant',
      type: 'text',
      timestamp: new Date().toISOString(),
      ...about,
      content: [
        { type: 'text', text: 'Comparing plans', msg_type: 'step_start' },
        { type: 'text', text: 'web_search: hosting plans', msg_type: 'tool_use' },
        { type: 'text', text: '', msg_type: 'step_end' },
        { type: 'text', text: answer.join('\n\n') },
      ],
    };
    front.emit({ event: 'ai_complete', ...about, full_response: answer.join('\n\n') });
    front.emit({ event: 'new_message', ...stored });
    room.messages.push(stored);
    front.emit({ event: 'status_update', status: 'idle', original_message_id: clientId, ...about });
    await waitFor(
      'the stored answer in place of the streamed one',
      async () =>
        !(await shown('[data-streaming="true"]')) &&
        !(await shown('[data-testid="stop-answer"]')) &&
        (await textOf(`[data-message-id="${stored.id}"]`)).includes(answer[2]!),
      LONG,
    );
    await screenshot('conversation-light');

    await app.session.navigate(`${APP_ORIGIN}/settings/preferences`);
    await waitFor('the colour picker', () => shown('[data-testid="color-mode-picker"]'), LONG);
    await query(`
      const picker = document.querySelector('[data-testid="color-mode-picker"]');
      picker.value = 'dark';
      picker.dispatchEvent(new Event('change', { bubbles: true }));`);
    await waitFor('the dark theme', () =>
      query<boolean>(`return document.documentElement.dataset.theme === 'dark';`),
    );
    await app.session.navigate(`${APP_ORIGIN}/r/${ROOM}`);
    await waitFor(
      'the room drawn again',
      async () =>
        !(await shown('[data-testid="list-cover"]')) &&
        (await textOf(`[data-message-id="${stored.id}"]`)).includes(answer[2]!),
      LONG,
    );
    await screenshot('conversation-dark');

    // A draft in the dark theme; this web view has no speech recognition, so dictation says so.
    await app.session.type('[data-testid="composer-input"]', 'A draft for tomorrow');
    await query(`document.querySelector('[data-testid="composer-dictation"]').click();`);
    await waitFor(
      'the dictation notice',
      async () => (await textOf('[data-testid="toast-area"]')).includes('Audio recording'),
      LONG,
    );
    await screenshot('composer-draft-dark');
  });
});
