// Runs first inside a sandboxed HTML page. The sandbox gives the page an opaque origin, where
// pushState/replaceState to another path throw a SecurityError that would break its scripts: a URL
// with a fragment is retried with the fragment alone, any other refused URL is ignored.
(function () {
  var history = window.history;
  function isSecurityError(error) {
    return !!error && error.name === 'SecurityError';
  }
  function wrap(name) {
    var original = history[name];
    if (typeof original !== 'function') return;
    history[name] = function (state, title, url) {
      try {
        return original.apply(history, arguments);
      } catch (error) {
        if (!isSecurityError(error) || url === undefined || url === null) throw error;
        var text = String(url);
        var hash = text.indexOf('#');
        if (hash > 0) {
          try {
            return original.call(history, state, title, text.slice(hash));
          } catch (retryError) {
            if (!isSecurityError(retryError)) throw retryError;
          }
        }
        return undefined;
      }
    };
  }
  wrap('pushState');
  wrap('replaceState');
})();
