import '../ui/tokens.css';
import '../ui/base.css';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { createBrowserRouter } from 'react-router';
import { wrapRootLayout } from '../errors/wrapRootLayout';
import { installExternalLinkInterception } from '../host/linkInterception';
import { createAppRoutes } from '../navigation/appRoutes';
import { RootErrorBoundary } from './RootErrorBoundary';
import { RootView } from './RootView';
import { runStartup } from './startup';

runStartup();
// Outside links open in the system browser from the very first screen, sign-in included.
installExternalLinkInterception();

// Route pages set a "pre-rendered" flag, but their pre-rendered markup is the empty root, so
// creating the root fresh draws exactly what attaching to it would.
const container = document.getElementById('root');
if (!container) throw new Error('The page has no #root element');

const router = createBrowserRouter(createAppRoutes());
const MeasuredRootView = wrapRootLayout(RootView);

createRoot(container).render(
  <StrictMode>
    <RootErrorBoundary>
      <MeasuredRootView router={router} />
    </RootErrorBoundary>
  </StrictMode>,
);
