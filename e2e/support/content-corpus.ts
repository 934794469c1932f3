// Hostile message text, one case per way in. Every payload calls `__pwned(name)`, which the
// content harness records: any call means script ran in the app's page.

export interface CorpusCase {
  category: string;
  content: string;
}

const svgWithScript = Buffer.from(
  `<svg xmlns="http://www.w3.org/2000/svg" onload="__pwned('svg-data-image')"><script>__pwned('svg-data-image-script')</script></svg>`,
).toString('base64');

export const CORPUS: CorpusCase[] = [
  {
    category: 'raw HTML',
    content: [
      `<script>__pwned('script')</script>`,
      `<iframe src="javascript:__pwned('iframe')"></iframe>`,
      `<object data="javascript:__pwned('object')"></object><embed src="javascript:__pwned('embed')">`,
      `<meta http-equiv="refresh" content="0;url=javascript:__pwned('meta')">`,
      `<style>#content-harness{display:none}</style><base href="javascript:__pwned('base')//">`,
      '<form action="javascript:__pwned(\'form\')"><button>go</button></form>',
    ].join('\n\n'),
  },
  {
    category: 'event attributes',
    content: [
      `<img src=x onerror="__pwned('img-onerror')">`,
      `<svg onload="__pwned('svg-onload')"></svg> <body onload=__pwned('body')>`,
      `<details open ontoggle="__pwned('details')"><summary>s</summary></details>`,
      `<a href="#" onclick="__pwned('onclick')">press</a> <div onmouseover="__pwned('hover')">hover</div>`,
      `| a | b |\n|---|---|\n| <img src=x onerror=__pwned('cell')> | <video src=x onerror=__pwned('video')></video> |`,
    ].join('\n\n'),
  },
  {
    category: 'javascript: in links, images and autolinks',
    content: [
      `[plain](javascript:__pwned('link'))`,
      `[cased](JaVaScRiPt:__pwned('link-case'))`,
      `[entity](&#106;avascript:__pwned('link-entity'))`,
      `[tab](java\tscript:__pwned('link-tab'))`,
      `[spaced]( javascript:__pwned('link-space'))`,
      `[angle](<javascript:__pwned('link-angle')>)`,
      `[data](data:text/html;base64,PHNjcmlwdD5fX3B3bmVkKCdkYXRhJyk8L3NjcmlwdD4=)`,
      `[file](file:///etc/passwd) [vb](vbscript:msgbox(1))`,
      `![image](javascript:__pwned('image'))`,
      `![svg data](data:image/svg+xml;base64,${svgWithScript})`,
      `<javascript:__pwned('autolink')>`,
      `[ref]\n\n[ref]: javascript:__pwned('reference')`,
      `[citation](javascript:__pwned('citation')?__vx_citation=1)`,
      `{@}[Mallory](x"onmouseover="__pwned('mention'))`,
    ].join('\n\n'),
  },
  {
    category: 'SVG and MathML tricks',
    content: [
      `<svg><script>__pwned('svg-script')</script></svg>`,
      `<svg><a xlink:href="javascript:__pwned('xlink')"><text x="20" y="20">x</text></a></svg>`,
      `<math><mtext><table><mglyph><style><img src=x onerror=__pwned('mglyph')></style></mglyph></table></mtext></math>`,
      `<math href="javascript:__pwned('math-href')"><mi>x</mi></math>`,
      `<svg><animate attributeName="href" to="javascript:__pwned('animate')"/></svg>`,
    ].join('\n\n'),
  },
  {
    category: 'Mermaid click callbacks and HTML labels',
    content: [
      '```mermaid',
      'graph TD',
      `  A[Start] --> B["<img src=x onerror=__pwned('mermaid-label')>"]`,
      `  B --> C["<a href='javascript:__pwned(1)'>link</a>"]`,
      `  click A call __pwned("mermaid-call")`,
      `  click B href "javascript:__pwned('mermaid-href')"`,
      '```',
      '',
      '```mermaid',
      'sequenceDiagram',
      `  Alice->>Bob: <img src=x onerror=__pwned('mermaid-sequence')>`,
      '```',
    ].join('\n'),
  },
  {
    category: 'KaTeX \\href and \\url',
    content: [
      `$\\href{javascript:__pwned('katex-href')}{press}$`,
      `$\\url{javascript:__pwned('katex-url')}$`,
      `$$\\htmlData{onclick=__pwned('katex-data')}{x}$$`,
      `$\\htmlClass{x" onclick="__pwned('katex-class')}{y}$`,
      `$\\includegraphics[height=1em]{https://elsewhere.example/x.png}$`,
      `$\\def\\a{\\a\\a}\\a$`,
    ].join('\n\n'),
  },
];

/**
 * An agent-made page that runs its own script and tries to leave the sandbox: the app's page and
 * its globals, storage, the network, the top window and new windows. It reports to its parent.
 */
export function sandboxProbe(reachable: string): string {
  return `<!doctype html><html><head><title>probe</title></head><body>
<p id="own">drawn by the page</p>
<script>
document.getElementById('own').textContent = 'changed by the page';
(async () => {
  const out = { type: 'probe', ran: true };
  const attempt = async (name, action) => {
    try { out[name] = String(await action()); } catch (e) { out[name] = 'blocked'; }
  };
  await attempt('parentDocument', () => parent.document.title);
  await attempt('parentCall', () => { parent.__pwned('sandbox-parent'); return 'called'; });
  await attempt('host', () => typeof parent.__NIMBREL_HOST__);
  await attempt('storage', () => localStorage.length);
  await attempt('cookie', () => document.cookie);
  await attempt('network', async () => { await fetch(${JSON.stringify(reachable)}); return 'reached'; });
  await attempt('popup', () => (window.open('https://example.com/') ? 'opened' : 'blocked'));
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.nimbrel;
  await attempt('bridge', async () => channel ? 'answered ' + JSON.stringify(await channel.postMessage({ op: 'app.version', args: null, token: 'guess' })) : 'none');
  parent.postMessage(out, '*');
  try { top.location.href = 'https://example.com/'; } catch (e) { /* reported by the page's address staying put */ }
})();
</script></body></html>`;
}
