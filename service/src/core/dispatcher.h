#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/net.h"
#include "core/request_context.h"
#include "core/response.h"
#include "core/router.h"
#include "core/streams.h"
#include "core/test_switches.h"

namespace nimbrel::service {

struct Services;

// The part of request handling that needs no I/O: routing, CORS, authentication, test-only
// gating, and turning handler failures into JSON errors.
class Dispatcher {
 public:
  Dispatcher(const Router& router, Services& services) : router_(router), services_(services) {}

  struct Prepared {
    std::optional<Response> response;  // set when the request is already answered
    const Route* route = nullptr;
    std::unique_ptr<RequestContext> context;
    // Test mode: a request-fault rule that fired for this request.
    std::optional<FaultAction> fault;
  };

  // Chooses the body limit from the header alone, before the body is read.
  std::size_t body_limit_for(http::verb method, std::string_view target) const;
  Prepared prepare(const Request& request, const std::string& peer_address, bool peer_is_loopback);
  Response run(Prepared& prepared);
  // CORS headers for an answer to this request (empty when the origin is not allowed).
  HeaderList cors_headers(const Request& request) const;
  // True when a socket or stream upgrade may proceed for this request's Origin.
  bool upgrade_origin_allowed(const Request& request) const;

  // Complete answer to a request: prepare + run, for plain HTTP routes (also used by tests and
  // the fuzzer without a socket).
  Response handle(const Request& request, const std::string& peer_address, bool peer_is_loopback);

  // Test mode: adds the request and its answer's status (0 for upgrades) to the request log that
  // tests read. The test switches' own requests are left out.
  void log_request(const Prepared& prepared, int status);

 private:
  std::optional<Response> authenticate(RequestContext& ctx, const Route& route);
  void apply_fault(Prepared& prepared);
  const Router& router_;
  Services& services_;
};

// Converts a handler answer into the wire message, adding CORS and common headers.
http::response<http::string_body> to_wire(Response response, const HeaderList& cors,
                                          unsigned version, bool keep_alive);

}  // namespace nimbrel::service
