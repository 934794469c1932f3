/*
 * Builds the document-start script by filling three markers in a fixed JavaScript template: the
 * run-time settings as a JSON object, the platform's post expression verbatim, and the bridge
 * token as a JSON string. The script sends every host call as one message carrying the token, and
 * keeps event listeners per event name. It starts listening for deep links the first time a
 * 'deep-link' listener is added, and again on a later registration if that call failed.
 * NewBridgeToken supplies the token.
 */
#include "lib/user_script.h"

#include <cstdio>
#include <random>

#include "lib/json_writer.h"

namespace nimbrel {

std::string BuildDocumentStartScript(const std::map<std::string, std::string>& runtime_env,
                                     std::string_view post_expression,
                                     std::string_view bridge_token) {
  // The channel and token are captured now so that later scripts cannot swap or read them, and
  // both globals are non-writable so the client always reads what the host set.
  constexpr std::string_view kTemplate = R"js((() => {
  'use strict';
  const env = Object.freeze(@ENV@);
  const post = @POST@;
  const token = @TOKEN@;
  const invoke = (op, args) => {
    try {
      return Promise.resolve(post({ op: String(op), args: args === undefined ? null : args, token }));
    } catch (error) {
      return Promise.reject(error);
    }
  };
  const listeners = new Map();
  let listeningForLinks = null;
  const host = Object.freeze({
    invoke,
    on(event, callback) {
      if (typeof callback !== 'function') throw new TypeError('callback must be a function');
      const name = String(event);
      if (!listeners.has(name)) listeners.set(name, new Set());
      const entry = (payload) => callback(payload);
      listeners.get(name).add(entry);
      if (name === 'deep-link' && listeningForLinks === null) {
        listeningForLinks = invoke('deepLink.listen').catch((error) => {
          listeningForLinks = null;
          console.error('[NimbrelHost] deepLink.listen failed', error);
        });
      }
      return () => { listeners.get(name).delete(entry); };
    },
    __emit(event, payload) {
      for (const entry of [...(listeners.get(String(event)) || [])]) {
        try { entry(payload); } catch (error) { console.error('[NimbrelHost]', error); }
      }
    },
  });
  const fixed = { writable: false, configurable: false, enumerable: false };
  Object.defineProperty(window, '__RUNTIME_ENV__', { ...fixed, value: env });
  Object.defineProperty(window, '__NIMBREL_HOST__', { ...fixed, value: host });
})();
)js";
  std::string script(kTemplate);
  // Replaces the first occurrence only; each marker occurs once in the template, and find must
  // succeed, since replace at npos throws.
  const auto fill = [&script](std::string_view marker, const std::string& value) {
    script.replace(script.find(marker), marker.size(), value);
  };
  fill("@ENV@", JsonStringObject(runtime_env));
  fill("@POST@", std::string(post_expression));
  // Quoted as JSON so the token lands in the script as a string literal.
  fill("@TOKEN@", JsonQuote(bridge_token));
  return script;
}

// Eight 32-bit draws from std::random_device, each printed as eight zero-padded hex digits (plus
// the terminator in chunk), make a 64-character token.
std::string NewBridgeToken() {
  std::random_device device;
  std::string token;
  for (int i = 0; i < 8; ++i) {
    char chunk[9];
    std::snprintf(chunk, sizeof chunk, "%08x", static_cast<unsigned>(device()));
    token += chunk;
  }
  return token;
}

}  // namespace nimbrel
