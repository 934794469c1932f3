// The sandbox page: it asks the frame's parent for the document to run, then becomes it. The
// page has no origin of its own (the frame is sandboxed to scripts only) and no access to the
// app; the only thing it accepts is one document from the window that framed it.
(function () {
  var host = window.parent;
  if (!host || host === window) return;
  var written = false;
  window.addEventListener('message', function (event) {
    if (written || event.source !== host) return;
    var data = event.data;
    if (!data || data.type !== 'nimbrel-sandbox-document' || typeof data.html !== 'string') return;
    written = true;
    document.open();
    document.write(data.html);
    document.close();
  });
  host.postMessage({ type: 'nimbrel-sandbox-ready' }, '*');
})();
