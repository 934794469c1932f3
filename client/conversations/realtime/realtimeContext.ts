import { createContext } from 'react';
import type { RealtimeGateway } from './RealtimeGateway';

export const RealtimeGatewayContext = createContext<RealtimeGateway | null>(null);
