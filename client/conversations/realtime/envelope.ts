import { keysToCamelCase, keysToSnakeCase } from '../../core/api/keyConversion';
import {
  PROTOCOL_VERSION,
  type EOutboundMessageType,
  type InboundEnvelope,
  type OutboundEnvelope,
} from './protocol';
import { LOG_PREFIX } from './logPrefix';

export function createOutboundEnvelope(
  type: EOutboundMessageType,
  payload: Record<string, unknown> = {},
): OutboundEnvelope {
  return { v: PROTOCOL_VERSION, type, payload };
}

export function encodeOutboundEnvelope(envelope: OutboundEnvelope): string {
  return JSON.stringify({
    v: envelope.v,
    type: envelope.type,
    payload: keysToSnakeCase(envelope.payload),
  });
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

/**
 * The frame as an envelope with a camelCase payload, or undefined (logged) when it is not JSON or
 * not an envelope at all. The version is passed on unchecked.
 */
export function decodeInboundMessage(
  text: string,
  log: Pick<Console, 'error'> = console,
): InboundEnvelope | undefined {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch (error) {
    log.error(`${LOG_PREFIX} Failed to decode message:`, error);
    return undefined;
  }
  if (!isRecord(parsed) || typeof parsed.type !== 'string') {
    log.error(`${LOG_PREFIX} Failed to decode message:`, 'not an envelope');
    return undefined;
  }
  const payload = isRecord(parsed.payload) ? keysToCamelCase(parsed.payload) : {};
  return { v: parsed.v, type: parsed.type, payload: payload as Record<string, unknown> };
}
