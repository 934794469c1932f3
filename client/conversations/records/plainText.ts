// "{@}[Ann](user-id)": a mention as stored; read as its trigger and label.
const MENTION = /\{([@+/])\}\[((?:\\.|[^[\]\\\n])*)\]\((?:[^()\n]|\([^()\n]*\))*\)/g;

/** Mentions read as their trigger and name: "{@}[Ann](id)" reads "@Ann". */
export function mentionsAsText(text: string): string {
  return text.replace(
    MENTION,
    (_match, trigger: string, label: string) => trigger + label.replace(/\\(.)/g, '$1'),
  );
}

/**
 * Message text read as plain words, for one-line previews: mentions as "@Name", and the marks of
 * headings, quotes, lists, emphasis, code, links and images left out. White space is folded.
 */
export function plainTextOf(text: string): string {
  return text
    .replace(
      MENTION,
      (_match, trigger: string, label: string) => trigger + label.replace(/\\(.)/g, '$1'),
    )
    .replace(/```[^\n]*\n?/g, '')
    .replace(
      /^[ \t]{0,3}(?:#{1,6}[ \t]+|>[ \t]?|[-*+][ \t]+(?:\[[ xX]\][ \t]+)?|\d{1,9}[.)][ \t]+)/gm,
      '',
    )
    .replace(/!?\[([^\]\n]*)\]\([^)\n]*\)/g, '$1')
    .replace(/(\*\*|__|~~)(?=\S)([^\n]*?\S)\1/g, '$2')
    .replace(/(^|[^\w*])[*_](?=\S)([^\n*_]*?\S)[*_](?![\w*])/g, '$1$2')
    .replace(/`([^`\n]*)`/g, '$1')
    .replace(/\s+/g, ' ')
    .trim();
}
