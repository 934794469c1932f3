// @vitest-environment jsdom
import { cleanup, render } from '@testing-library/react';
import { memo } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  MessageContentProvider,
  useMessageContentHost,
  type MessageContentHost,
} from './messageContentContext';

afterEach(cleanup);

describe('MessageContentProvider', () => {
  it('keeps its value while the host re-renders with fresh objects, and calls the newest functions', () => {
    const renders = vi.fn();
    const seen: MessageContentHost[] = [];
    const Consumer = memo(function Consumer() {
      const host = useMessageContentHost();
      renders();
      seen.push(host);
      return null;
    });
    const first = vi.fn();
    const second = vi.fn();
    const view = (navigate: (path: string) => void, extra: Partial<MessageContentHost> = {}) => (
      <MessageContentProvider value={{ navigate, room: { name: 'Ops' }, ...extra }}>
        <Consumer />
      </MessageContentProvider>
    );
    const { rerender } = render(view(first));
    rerender(view(second));
    expect(renders).toHaveBeenCalledTimes(1);
    seen[0]!.navigate('/r/1');
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledWith('/r/1');

    // What the host offers changing is a change of value: a panel appears, the room is renamed.
    const openCodePreview = vi.fn();
    rerender(view(second, { openCodePreview }));
    expect(renders).toHaveBeenCalledTimes(2);
    seen[1]!.openCodePreview?.();
    expect(openCodePreview).toHaveBeenCalledOnce();
    rerender(view(second, { openCodePreview, room: { name: 'Ops 2' } }));
    expect(seen.at(-1)!.room).toEqual({ name: 'Ops 2' });
    expect(seen[0]!.openCodePreview).toBeUndefined();
  });
});
