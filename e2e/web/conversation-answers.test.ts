import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium } from '../support/chromium';
import { saveScreenshot } from '../support/look';
import {
  messageId,
  scriptRoom,
  signInReader,
  type ChatCommand,
  type ScriptedRoom,
  type WireMessage,
} from '../support/scripted-room';
import type { Service } from '../support/service';
import { startWebStack, type ClientSite } from '../support/web-stack';

// The agent's answers in the built client in Chromium: the test plays the service's side of the
// room's chat stream event by event (the room's description and history are scripted, the rest
// of the app talks to the stand-in), and checks what the reader sees and what the page sends.

const ROOM = 'answers-room';
const LONG = { timeout: 30_000 };

describe('agent answers in the conversation', () => {
  let browser: Browser;
  let site: ClientSite;
  let service: Service;
  let page: Page;
  let me: { id: string; name: string };
  let fixture: ScriptedRoom;
  let commands: ChatCommand[];
  let emit: (data: Record<string, unknown>) => void;
  let nextId = 100;

  const composer = () => page.getByTestId('composer-input');
  const scroller = () => page.locator('[data-testid="room-view"] [data-virtuoso-scroller="true"]');
  const commandNamed = async (name: string, count = 1) => {
    await expect.poll(() => commands.filter((c) => c.name === name).length, LONG).toBe(count);
    return commands.filter((c) => c.name === name).at(-1)!.args;
  };

  /** Writes a message, and plays the service storing it; returns its stored id. */
  async function send(
    text: string,
  ): Promise<{ id: string; clientId: string; record: WireMessage }> {
    const sent = commands.filter((c) => c.name === 'send_message').length;
    await composer().fill(text);
    await composer().press('Enter');
    const args = await commandNamed('send_message', sent + 1);
    expect(args.message).toBe(text);
    const clientId = String(args.original_message_id);
    const id = messageId(nextId++);
    const record: WireMessage = {
      id,
      role: 'user',
      type: 'text',
      content: [{ type: 'text', text }],
      timestamp: new Date().toISOString(),
      user_id: me.id,
      user_name: me.name,
      original_message_id: clientId,
    };
    emit({ event: 'message_accepted', original_message_id: clientId });
    emit({ event: 'new_message', ...record });
    fixture.messages.push(record);
    return { id, clientId, record };
  }

  const status = (id: string, clientId: string, value: string) =>
    emit({
      event: 'status_update',
      status: value,
      triggering_message_id: id,
      thread_root_id: id,
      original_message_id: clientId,
    });
  const chunk = (id: string, parts: Record<string, unknown>[]) =>
    emit({
      event: 'ai_chunk_broadcast',
      triggering_message_id: id,
      thread_root_id: id,
      content: '',
      messages_until_now: parts,
    });

  /** Plays the service completing the answer to message `id`: stored with `content`, then idle. */
  function completeAnswer(
    id: string,
    clientId: string,
    content: Record<string, unknown>[],
    fullResponse: string,
  ): WireMessage {
    const answer: WireMessage = {
      id: messageId(nextId++),
      role: 'assistant',
      type: 'text',
      thread_root_id: id,
      triggering_message_id: id,
      timestamp: new Date().toISOString(),
      content,
    };
    emit({
      event: 'ai_complete',
      triggering_message_id: id,
      thread_root_id: id,
      full_response: fullResponse,
    });
    emit({ event: 'new_message', ...answer });
    status(id, clientId, 'idle');
    fixture.messages.push(answer);
    return answer;
  }

  beforeAll(async () => {
    ({ site, service } = await startWebStack());
    browser = await launchChromium();
    page = await browser.newPage({ viewport: { width: 1200, height: 820 } });
    me = await signInReader(page, site.origin, service, 'answers-reader@example.test');
    fixture = {
      roomId: ROOM,
      meta: { id: ROOM, name: 'plans', member_count: 3, replies_enabled: false },
      messages: Array.from({ length: 12 }, (_, n) => ({
        id: messageId(n),
        role: 'user',
        type: 'text',
        content: [{ type: 'text', text: `Earlier note ${n}` }],
        timestamp: new Date(Date.now() - (12 - n) * 3_600_000).toISOString(),
        user_id: 'u-ann',
        user_name: 'Ann Lee',
      })),
    };
    ({ commands, emit } = await scriptRoom(page, site.origin, fixture));
    await page.goto(`${site.origin}/r/${ROOM}`);
    await page.getByTestId('list-cover').waitFor({ state: 'detached', ...LONG });
  });
  afterAll(async () => {
    await browser?.close();
    await site?.close();
    await service?.close();
  });

  it('streams an answer under the message, follows it at the end, and stops it', async () => {
    await composer().fill('Compare the plans');
    // The box sends only once the room's stream is up; the first test is the one that can beat it.
    await expect.poll(() => page.getByTestId('composer-send').isEnabled(), LONG).toBe(true);
    await composer().press('Enter');
    // Shown at once, before the service has it.
    await page.getByText('Just now').waitFor(LONG);
    const args = await commandNamed('send_message');
    const clientId = String(args.original_message_id);
    const id = messageId(nextId++);
    emit({ event: 'message_accepted', original_message_id: clientId });
    emit({
      event: 'new_message',
      id,
      role: 'user',
      type: 'text',
      content: [{ type: 'text', text: 'Compare the plans' }],
      timestamp: new Date().toISOString(),
      user_id: me.id,
      user_name: me.name,
      original_message_id: clientId,
    });
    status(id, clientId, 'pending');
    await page.getByTestId('dots-pending').waitFor(LONG);
    status(id, clientId, 'thinking');
    await page.getByTestId('dots-thinking').waitFor(LONG);
    const stop = page.getByTestId('stop-answer');
    await stop.waitFor(LONG);

    const paragraph = 'The basic plan suits a small team; the pro plan adds more storage. ';
    for (let n = 1; n <= 25; n++) {
      chunk(id, [
        { content: 'Comparing plans', msg_type: 'step_start' },
        { msg_type: 'tool_use', name: 'web_search', args_summary: 'hosting plans' },
        { content: '', msg_type: 'step_end' },
        { code: 'print(12 * 29)', language: 'python' },
        { outcome: 'OUTCOME_OK', output: '348' },
        { content: paragraph.repeat(n), is_complete: false },
      ]);
      await page.waitForTimeout(40);
    }
    const streaming = page.locator('[data-streaming="true"]');
    // Streamed code carries no text, only its code: it is shown all the same.
    await streaming.getByText('print(12 * 29)').waitFor(LONG);
    // The finished step is folded away with its tool call, and says it is done.
    const step = streaming.getByTestId('step');
    expect(await step.textContent()).toContain('Done');
    expect(await step.textContent()).not.toContain('web_search');
    await step.getByRole('button').click();
    await step.getByText('web_search: hosting plans').waitFor(LONG);
    // The reader was at the end: the growing answer stays in view to its last line.
    const overhang = async () => {
      const box = (await scroller().boundingBox())!;
      const body = (await streaming.boundingBox())!;
      return body.y + body.height - (box.y + box.height);
    };
    await expect.poll(overhang, LONG).toBeLessThanOrEqual(4);
    for (const scheme of ['light', 'dark'] as const) {
      await page.emulateMedia({ colorScheme: scheme });
      await page.waitForTimeout(150);
      saveScreenshot(`web-streaming-${scheme}`, await page.screenshot());
    }
    await page.emulateMedia({ colorScheme: 'light' });

    await stop.click();
    expect(await commandNamed('cancel_message')).toMatchObject({ triggering_message_id: id });
    await expect.poll(() => streaming.count(), LONG).toBe(0);
    // What was still on its way for the stopped answer does not bring it back.
    chunk(id, [{ content: `${paragraph} late`, is_complete: false }]);
    await page.waitForTimeout(300);
    expect(await streaming.count()).toBe(0);
  });

  it('draws a streamed answer formatted: heading, list, table, code, math and numbered citations', async () => {
    const { id, clientId } = await send('Where does the launch stand?');
    status(id, clientId, 'thinking');
    const answer = [
      '## Launch summary',
      '',
      '- **Scope** is frozen for the first release.',
      '- *Budget* is on track; see the table.',
      '',
      '| Area | Owner | Status |',
      '|---|---|---|',
      '| Design | Mia | Done |',
      '| Build | Max | In progress |',
      '',
      '```python',
      'def runway(cash, burn):',
      '    return cash / burn',
      '```',
      '',
      'The runway is $r = \\frac{c}{b}$ months.',
      '',
      'See the guide [1](https://docs.example.com/guide?__vx_citation=1), the rollback plan ' +
        '[2](https://status.example.com/rollback?__vx_citation=2) and the guide again ' +
        '[3](https://docs.example.com/guide?__vx_citation=3).',
    ].join('\n');
    // Whole-answer chunks, the way the service sends them; the fence is open for a while.
    const steps = 12;
    for (let n = 1; n <= steps; n++) {
      chunk(id, [
        { content: answer.slice(0, Math.ceil((n * answer.length) / steps)), is_complete: false },
      ]);
      await page.waitForTimeout(40);
    }
    const streaming = page.locator('[data-streaming="true"]');
    await streaming.getByRole('heading', { name: 'Launch summary' }).waitFor(LONG);

    const stored = completeAnswer(id, clientId, [{ type: 'text', text: answer }], answer);
    await expect.poll(() => streaming.count(), LONG).toBe(0);

    const shown = page.locator(`[data-message-id="${stored.id}"]`);
    await shown.getByRole('heading', { level: 2, name: 'Launch summary' }).waitFor(LONG);
    expect(await shown.locator('li strong').textContent()).toBe('Scope');
    const table = shown.getByTestId('table-block');
    expect(await table.locator('tbody tr').count()).toBe(2);
    expect(await table.locator('th').allTextContents()).toEqual(['Area', 'Owner', 'Status']);
    // Code is highlighted once Prism has loaded, and the fence's text is not shown as text.
    const code = shown.locator('[data-language="python"]');
    await code.locator('.token.keyword').first().waitFor(LONG);
    expect(await shown.getByText('```').count()).toBe(0);
    await shown.locator('.katex').first().waitFor(LONG);
    // One number per source: the guide cited twice is [1] both times.
    expect(await shown.locator('sup[data-citation]').allTextContents()).toEqual([
      '[1]',
      '[2]',
      '[1]',
    ]);
    for (const scheme of ['light', 'dark'] as const) {
      await page.emulateMedia({ colorScheme: scheme });
      await page.waitForTimeout(150);
      saveScreenshot(`web-rich-answer-${scheme}`, await page.screenshot());
    }
    await page.emulateMedia({ colorScheme: 'light' });
  });

  it("answers the agent's question once, and still shows it answered after a reload", async () => {
    const { id, clientId } = await send('Set up a plan for us');
    status(id, clientId, 'thinking');
    const question = {
      content: 'Which plan should I set up?',
      msg_type: 'ask_user',
      question_id: 'q-answers-1',
      options: ['Basic', 'Pro'],
    };
    chunk(id, [question]);
    const card = page.getByTestId('question-card');
    await card.waitFor(LONG);
    await card.getByRole('button', { name: 'Pro' }).click();
    expect(await commandNamed('answer_question')).toMatchObject({
      triggering_message_id: id,
      answer: 'Pro',
    });
    await page.getByTestId('question-answered').getByText('You Answered: Pro').waitFor(LONG);

    const answer = completeAnswer(
      id,
      clientId,
      [
        {
          type: 'text',
          text: question.content,
          msg_type: 'ask_user',
          question_id: question.question_id,
          options: question.options,
        },
      ],
      'x',
    );
    await expect.poll(() => page.locator('[data-streaming="true"]').count(), LONG).toBe(0);

    await page.reload();
    await page.getByTestId('list-cover').waitFor({ state: 'detached', ...LONG });
    const stored = page.locator(`[data-message-id="${answer.id}"]`);
    await stored.getByText('You Answered: Pro').waitFor(LONG);
    expect(await stored.getByRole('button', { name: 'Basic' }).count()).toBe(0);
  });

  it("fills in the agent's form and sends its values once the required fields hold some", async () => {
    const { id, clientId } = await send('Book the offsite');
    status(id, clientId, 'thinking');
    chunk(id, [
      {
        content: 'A few details first.',
        msg_type: 'ask_user',
        question_id: 'q-answers-form',
        fields: [
          { type: 'number', name: 'people', label: 'People', required: true },
          {
            type: 'chips',
            name: 'days',
            label: 'Days',
            options: ['Mon', 'Tue', 'Wed'],
            multi: true,
            required: true,
          },
          { type: 'toggle', name: 'catering', label: 'Catering', default: true },
        ],
      },
    ]);
    const card = page.locator('[data-testid="question-card"]', { hasText: 'A few details first.' });
    await card.getByText('A few details first.').waitFor(LONG);
    const submit = card.getByTestId('question-submit');
    expect(await submit.isDisabled()).toBe(true);
    const people = card.getByTestId('question-field-people').getByRole('textbox');
    await people.pressSequentially('1x2');
    expect(await people.inputValue()).toBe('12');
    await card.getByRole('button', { name: 'Tue' }).click();
    expect(await submit.isDisabled()).toBe(false);
    const answered = commands.filter((c) => c.name === 'answer_question').length;
    await submit.click();
    const args = await commandNamed('answer_question', answered + 1);
    expect(args.triggering_message_id).toBe(id);
    expect(JSON.parse(String(args.answer))).toEqual({ people: 12, days: ['Tue'], catering: true });
    // The card gives way to the answer given.
    await page
      .getByTestId('question-answered')
      .filter({ hasText: /You Answered: \{"people":12/ })
      .waitFor(LONG);
    expect(await page.getByTestId('question-submit').count()).toBe(0);
  });

  it('shows an answer that failed as an error under the message, and asks again on Retry', async () => {
    const { id, clientId } = await send('Summarise the contract');
    status(id, clientId, 'thinking');
    chunk(id, [{ content: 'Reading the contract', is_complete: false }]);
    emit({
      event: 'error',
      error: 'The agent could not finish: the document tool failed.',
      code: 'agent_error',
      original_message_id: clientId,
      triggering_message_id: id,
    });
    const notice = page.getByTestId('error-notice');
    await notice.getByText('the document tool failed').waitFor(LONG);
    await page.getByText('Failed to send message').first().waitFor(LONG);

    await notice.getByTestId('error-retry').click();
    expect(await commandNamed('regenerate_message')).toMatchObject({ triggering_message_id: id });
    // The new attempt's first status takes the error away.
    status(id, clientId, 'pending');
    await expect.poll(() => notice.count(), LONG).toBe(0);
    await page.getByTestId('dots-pending').waitFor(LONG);
  });
});
