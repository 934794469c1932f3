import { Profiler, type ComponentType, type ProfilerOnRenderCallback } from 'react';
import { withSdk } from './sentry';

/**
 * Wraps the root view so its first render is measured. Render errors are captured by the root
 * error boundary around it.
 */
export function wrapRootLayout<P extends object>(Root: ComponentType<P>): ComponentType<P> {
  const name = Root.displayName ?? Root.name ?? 'Root';
  const onRender: ProfilerOnRenderCallback = (
    _id,
    phase,
    _actual,
    _base,
    startTime,
    commitTime,
  ) => {
    if (phase !== 'mount') return;
    withSdk((sdk) => sdk.recordRootMount(`<${name}>`, startTime, commitTime));
  };
  function Wrapped(props: P) {
    return (
      <Profiler id={name} onRender={onRender}>
        <Root {...props} />
      </Profiler>
    );
  }
  Wrapped.displayName = `wrapRootLayout(${name})`;
  return Wrapped;
}
