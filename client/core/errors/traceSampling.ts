/** What the sampler is told about a new trace. */
export interface TraceSamplingInput {
  name: string;
  /** The decision of an incoming trace, when there is one. */
  parentSampled?: boolean;
  /** Span attributes; "sentry.op" names the kind of trace ("navigation", "pageload", ...). */
  attributes?: Readonly<Record<string, unknown>>;
}

const NEVER_SAMPLED = /(?:\/health|\/ready|\.(?:png|jpg|svg|woff|woff2))$/i;
// Navigations are rare next to requests but say the most about how the client feels.
const NAVIGATION_BOOST = 5;

/** The probability (0–1) with which a new trace is kept. */
export function sampleTrace(input: TraceSamplingInput, baseRate: number): number {
  if (input.parentSampled !== undefined) return input.parentSampled ? 1 : 0;
  if (NEVER_SAMPLED.test(input.name)) return 0;
  if (input.attributes?.['sentry.op'] === 'navigation') {
    return Math.min(1, NAVIGATION_BOOST * baseRate);
  }
  return baseRate;
}
