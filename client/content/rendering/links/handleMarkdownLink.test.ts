import { describe, expect, it, vi } from 'vitest';
import { citationLinkUrl } from '../text/citations';
import { mentionUrl } from '../text/mentionLinks';
import { handleMarkdownLink } from './handleMarkdownLink';

function press(url: string, withPanel = true) {
  const context = {
    navigate: vi.fn(),
    openExternal: vi.fn(),
    openFilesPanel: withPanel ? vi.fn() : undefined,
  };
  const result = handleMarkdownLink(url, context);
  return { result, ...context };
}

describe('handleMarkdownLink', () => {
  it.each<[string, string, string | undefined]>([
    ['https://example.com/a?b=1', 'external', 'https://example.com/a?b=1'],
    ['HTTP://EXAMPLE.COM', 'external', 'HTTP://EXAMPLE.COM'],
    ['//example.com/x', 'external', '//example.com/x'],
    ['mailto:ann@example.com', 'external', 'mailto:ann@example.com'],
    [citationLinkUrl('https://example.com/p#frag'), 'external', 'https://example.com/p#frag'],
    ['open?url=https%3A%2F%2Fexample.com%2Fp%3F__vx_citation%3D2', 'external', 'https://example.com/p'],
    ['citation://https%3A%2F%2Fexample.com%2Fp', 'external', 'https://example.com/p'],
    [citationLinkUrl('javascript:alert(1)'), 'none', undefined],
    ['citation://javascript%3Aalert(1)', 'none', undefined],
  ])('%s opens outside: %s', (url, result, opened) => {
    const p = press(url);
    expect(p.result).toBe(result);
    if (opened) expect(p.openExternal).toHaveBeenCalledWith(opened);
    else expect(p.openExternal).not.toHaveBeenCalled();
    expect(p.navigate).not.toHaveBeenCalled();
  });

  it.each([
    '',
    '   ',
    mentionUrl('@', 'u1'),
    'javascript:alert(document.domain)',
    ' JaVaScRiPt:alert(1)',
    'data:text/html,<script>alert(1)</script>',
    'file:///etc/passwd',
    'vbscript:msgbox(1)',
    'relative/path',
    '#fragment',
    '/\\evil.example',
    'nimbrel://settings/connectors',
  ])('%j does nothing', (url) => {
    const p = press(url);
    expect(p.result).toBe('none');
    expect(p.openExternal).not.toHaveBeenCalled();
    expect(p.navigate).not.toHaveBeenCalled();
    expect(p.openFilesPanel).not.toHaveBeenCalled();
  });

  it('opens the Files panel for a room link with panel=files, in a room', () => {
    const p = press('/r/room%201?panel=files&path=Reports&type=directory&drive=d1');
    expect(p.result).toBe('files-panel');
    expect(p.openFilesPanel).toHaveBeenCalledWith({
      roomId: 'room 1',
      path: 'Reports',
      type: 'directory',
      drive: 'd1',
    });
  });

  it('opens the Files panel for an attachment link, and navigates when no panel is offered', () => {
    expect(press('/r/abc?attachmentId=f1').openFilesPanel).toHaveBeenCalledWith({
      roomId: 'abc',
      attachmentId: 'f1',
    });
    const outside = press('/r/abc?panel=files&path=Reports', false);
    expect(outside.result).toBe('navigate');
    expect(outside.navigate).toHaveBeenCalledWith('/r/abc?panel=files&path=Reports');
  });

  it('navigates inside the app for other app paths', () => {
    for (const path of ['/r/abc?messageId=m1', '/settings/account', '/r/abc']) {
      const p = press(path);
      expect(p.result).toBe('navigate');
      expect(p.navigate).toHaveBeenCalledWith(path);
    }
  });
});
