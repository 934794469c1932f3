import { Component, type ErrorInfo, type ReactNode } from 'react';
import { captureException } from '../errors/sentry';
import { RootErrorView } from './RootErrorView';

interface State {
  error: unknown;
  failed: boolean;
}

/**
 * Catches what escapes the router (start-up failures such as fonts), reports it, and shows the
 * root error view.
 */
export class RootErrorBoundary extends Component<{ children: ReactNode }, State> {
  override state: State = { error: null, failed: false };

  static getDerivedStateFromError(error: unknown): State {
    return { error, failed: true };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error('[Startup]', error);
    captureException(error, info.componentStack ?? undefined);
  }

  override render() {
    return this.state.failed ? <RootErrorView error={this.state.error} /> : this.props.children;
  }
}
