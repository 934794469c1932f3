import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { isPrimitive, keysToCamelCase, keysToSnakeCase, splitWords } from './keyConversion';

const UUID = '3f2b8c1e-9a4d-4e6f-8b7a-1c2d3e4f5a6b';
const UPPER_UUID = 'ABCDEF01-2345-4ABC-9DEF-0123456789AB';
const MIXED_UUID = '1aBc2dEf-0000-4aBc-8dEf-0123456789aB';

describe('key conversion', () => {
  it.each([
    ['thread_root_id', 'threadRootId'],
    ['unread_count_2', 'unreadCount2'],
    ['user_ID', 'userId'],
    ['_meta', 'meta'],
    ['id', 'id'],
    ['alreadyCamel', 'alreadyCamel'],
    ['ABC', 'ABC'],
    ['file_v2_name', 'fileV2Name'],
    ['HTTP_status_code', 'httpStatusCode'],
    ['café_crème', 'cafeCreme'],
    ["user's_name", 'usersName'],
    ['straße_name', 'strasseName'],
    ['a-b_c d', 'aBCD'],
    ['__', '__'],
  ])('camelCase %s → %s', (key, expected) => {
    expect(keysToCamelCase({ [key]: 1 })).toEqual({ [expected]: 1 });
  });

  it.each([
    ['roomId', 'room_id'],
    ['threadRootId', 'thread_root_id'],
    ['userID', 'user_id'],
    ['fileV2Name', 'file_v_2_name'],
    ['HTMLContent', 'HTMLContent'],
    ['already_snake', 'already_snake'],
    ['ID', 'ID'],
    ['parseHTMLContent', 'parse_html_content'],
    ['créditCard', 'credit_card'],
  ])('snake_case %s → %s', (key, expected) => {
    expect(keysToSnakeCase({ [key]: 1 })).toEqual({ [expected]: 1 });
  });

  it('splits words at humps, acronym ends, separators and digit boundaries', () => {
    expect(splitWords('XMLHttpRequest2Fa-x_y')).toEqual([
      'XML',
      'Http',
      'Request',
      '2',
      'Fa',
      'x',
      'y',
    ]);
  });

  it('keeps UUID keys in both directions but converts the objects under them', () => {
    const wire = {
      members_by_id: { [UUID]: { display_name: 'A' }, [UPPER_UUID]: { is_admin: true } },
    };
    const client = keysToCamelCase<Record<string, Record<string, unknown>>>(wire);
    expect(client).toEqual({
      membersById: { [UUID]: { displayName: 'A' }, [UPPER_UUID]: { isAdmin: true } },
    });
    expect(keysToSnakeCase({ byId: { [MIXED_UUID]: { roomId: 'r' } } })).toEqual({
      by_id: { [MIXED_UUID]: { room_id: 'r' } },
    });
  });

  it('walks arrays, leaves values and non-plain objects alone', () => {
    const when = new Date(0);
    const input = [{ created_at: when, tags: ['snake_case_value', null, 3, true] }, 'a_b', null];
    expect(keysToCamelCase(input)).toEqual([
      { createdAt: when, tags: ['snake_case_value', null, 3, true] },
      'a_b',
      null,
    ]);
    expect(keysToCamelCase<{ createdAt: Date }[]>(input)[0].createdAt).toBe(when);
  });

  it('copies the values of opaque keys untouched, at any depth, but converts the key', () => {
    const wire = { tool_input: { raw_args: { keep_me: 1 } }, nested: [{ tool_input: { a_b: 1 } }] };
    expect(keysToCamelCase(wire, { opaqueKeys: new Set(['tool_input']) })).toEqual({
      toolInput: { raw_args: { keep_me: 1 } },
      nested: [{ toolInput: { a_b: 1 } }],
    });
  });

  it('keeps a "__proto__" key as data instead of changing the prototype', () => {
    const body = JSON.parse('{"__proto__": {"isAdmin": true}}') as unknown;
    const result = keysToSnakeCase<Record<string, unknown>>(body);
    expect(Object.getPrototypeOf(result)).toBe(Object.prototype);
    expect(Object.keys(result)).toEqual(['__proto__']);
    expect((result as { isAdmin?: boolean }).isAdmin).toBeUndefined();
    expect(result['__proto__']).toEqual({ is_admin: true });
  });

  it.each([
    ['text', true],
    [0, true],
    [false, true],
    [null, false],
    [undefined, false],
    [{}, false],
    [[], false],
  ])('isPrimitive(%j) is %s', (value, expected) => {
    expect(isPrimitive(value)).toBe(expected);
  });
});

describe('key conversion properties', () => {
  const json = fc.jsonValue();
  const uuid = fc.uuid();
  const word = fc.stringMatching(/^[a-z]{2,8}$/);
  const snakeKey = fc.array(word, { minLength: 2, maxLength: 5 }).map((words) => words.join('_'));

  function stringValues(value: unknown): string[] {
    if (typeof value === 'string') return [value];
    if (Array.isArray(value)) return value.flatMap(stringValues);
    if (value && typeof value === 'object') return Object.values(value).flatMap(stringValues);
    return [];
  }

  it('never changes a string value', () => {
    fc.assert(
      fc.property(json, (value) => {
        // Compared as sets of values: a key that turns into an integer-like one ("0_" → "0")
        // moves to the front of its object, which reorders the values but changes none.
        const sorted = (strings: string[]) => [...strings].sort();
        const strings = sorted(stringValues(value));
        expect(sorted(stringValues(keysToCamelCase(value)))).toEqual(strings);
        expect(sorted(stringValues(keysToSnakeCase(value)))).toEqual(strings);
      }),
      { examples: [[{ '': '', '0_': ' ' }]] },
    );
  });

  it('never changes a UUID key', () => {
    fc.assert(
      fc.property(uuid, fc.boolean(), json, (id, upper, value) => {
        const key = upper ? id.toUpperCase() : id;
        expect(Object.keys(keysToCamelCase({ [key]: value }) as object)).toEqual([key]);
        expect(Object.keys(keysToSnakeCase({ [key]: value }) as object)).toEqual([key]);
      }),
    );
  });

  // Words of one letter are excluded: "a_b_c" comes in as "aBC", whose "BC" reads as one word.
  it('snake → camel → snake gives back keys without digits', () => {
    fc.assert(
      fc.property(snakeKey, (key) => {
        const camel = Object.keys(keysToCamelCase({ [key]: 0 }) as object)[0];
        expect(Object.keys(keysToSnakeCase({ [camel]: 0 }) as object)).toEqual([key]);
      }),
    );
  });
});
