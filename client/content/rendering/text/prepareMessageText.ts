import {
  collectCitations,
  removeCitationLinks,
  removeInternalMarkers,
  type CitationNumbering,
} from './citations';
import { cleanseMessage } from './cleanseMessage';
import { preprocessMarkdown } from './preprocessMarkdown';
import { repairFences } from './repairFences';
import { splitSegments, type Segment } from './splitSegments';

export interface PreparedMessageText {
  segments: Segment[];
  /** The numbering the segments' citations were written with. */
  numbering: CitationNumbering;
}

export interface PrepareOptions {
  isStreaming?: boolean;
  /** A numbering shared with the message's other text items; computed from this text otherwise. */
  numbering?: CitationNumbering;
  /**
   * Without a shared numbering: sources already numbered by the text before this one; its new
   * sources are added to the map after them.
   */
  numberedBefore?: Map<string, number>;
}

/** Cleaned, repaired and split, before mentions and citations are rewritten. */
function splitCleaned(content: string, isStreaming: boolean): Segment[] {
  const segments = splitSegments(repairFences(cleanseMessage(content)));
  if (!isStreaming) return segments;
  return segments.map((segment) =>
    segment.type === 'code'
      ? segment
      : { ...segment, content: removeInternalMarkers(segment.content) },
  );
}

function numberingOf(segments: readonly Segment[], into = new Map<string, number>()) {
  for (const segment of segments) {
    if (segment.type !== 'code') collectCitations(segment.content, into);
  }
  return into;
}

/** Message text ready for the parser: segments with mentions and citations rewritten. */
export function prepareMessageText(
  content: string,
  options: PrepareOptions = {},
): PreparedMessageText {
  const split = splitCleaned(content, options.isStreaming ?? false);
  const numbering = options.numbering ?? numberingOf(split, options.numberedBefore);
  const segments = split.map((segment): Segment => {
    switch (segment.type) {
      case 'code':
        return { ...segment, content: removeCitationLinks(segment.content) };
      case 'table':
        return {
          type: 'table',
          content: preprocessMarkdown(segment.content, numbering),
          rawContent: segment.content,
        };
      case 'markdown':
        return { type: 'markdown', content: preprocessMarkdown(segment.content, numbering) };
    }
  });
  return { segments, numbering };
}

/**
 * One numbering over several text items of a message, in order of first appearance, for views
 * that draw the items separately but number their citations together.
 */
export function collectCitationNumbering(
  contents: readonly string[],
  isStreaming = false,
): CitationNumbering {
  const numbering = new Map<string, number>();
  for (const content of contents) numberingOf(splitCleaned(content, isStreaming), numbering);
  return numbering;
}
