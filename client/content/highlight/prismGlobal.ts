// Runs before Prism's core: it must not highlight the page by itself when it loads.
(globalThis as { Prism?: unknown }).Prism = { manual: true, disableWorkerMessageHandler: true };
