import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { removeMentions } from '../../content/markdown/mentions';
import {
  collectPeopleMentions,
  connectorMentionLabel,
  EMentionTriggerSymbol,
  formatMention,
  markupToPlainText,
  parseMarkup,
} from './mentionMarkup';

const People = EMentionTriggerSymbol.People;

describe('mention markup', () => {
  it.each([
    ['Ann [PM]', 'u1'],
    ['](evil)', 'u2'],
    ['back\\slash', 'u3'],
    ['Zoë (Ops) 🚀', 'id(with)parens'],
    ['two\nlines', 'u4'],
  ])('keeps the awkward name %j a single mention', (label, target) => {
    const text = `hi ${formatMention({ trigger: People, label, target })} there`;
    const segments = parseMarkup(text);
    expect(segments).toHaveLength(3);
    expect(segments[1]).toEqual({
      kind: 'mention',
      trigger: People,
      label: label.replace('\n', ' '),
      target,
    });
    // The message renderer reads it the same way.
    expect(removeMentions(text)).toBe(`hi @${label.replace('\n', ' ')} there`);
  });

  it('round-trips any label and target', () => {
    const noBreaks = fc.string().map((s) => s.replace(/[\r\n]/g, ' '));
    fc.assert(
      fc.property(
        fc.constantFrom(...Object.values(EMentionTriggerSymbol)),
        noBreaks,
        noBreaks.map((s) => s.replace(/%2[89]/gi, '')),
        fc.string(),
        (trigger, label, target, tail) => {
          fc.pre(!tail.includes('{'));
          const text = formatMention({ trigger, label, target }) + tail;
          const [first] = parseMarkup(text);
          expect(first).toEqual({ kind: 'mention', trigger, label, target });
        },
      ),
    );
  });

  it('collects people with a name and id once each, not files or connectors', () => {
    const text = [
      formatMention({ trigger: People, label: 'Ann', target: 'u1' }),
      formatMention({ trigger: People, label: 'Ann again', target: 'u1' }),
      formatMention({ trigger: EMentionTriggerSymbol.File, label: 'a.txt', target: '/a.txt' }),
      formatMention({ trigger: People, label: '', target: 'u9' }),
      formatMention({ trigger: People, label: 'all', target: 'all' }),
    ].join(' ');
    expect(collectPeopleMentions(text)).toEqual([
      { name: 'Ann', id: 'u1' },
      { name: 'all', id: 'all' },
    ]);
    expect(markupToPlainText(text)).toBe('@Ann @Ann again +a.txt @ @all');
  });

  it('names a connector with its integration', () => {
    expect(connectorMentionLabel('Mail', 'Work', true)).toBe('Mail (Work)');
    expect(connectorMentionLabel('Mail', 'Work', false)).toBe('Mail');
  });
});
