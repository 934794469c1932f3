#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "auth/principal.h"
#include "core/http_error.h"
#include "core/net.h"
#include "core/router.h"
#include "core/url.h"
#include "core/user_store.h"

namespace nimbrel::service {

struct Services;

// One request as a handler sees it.
class RequestContext {
 public:
  RequestContext(const Request& request, Services& services, std::string peer_address,
                 bool peer_is_loopback)
      : request(request),
        services(services),
        peer_address(std::move(peer_address)),
        peer_is_loopback(peer_is_loopback) {}

  const Request& request;
  Services& services;
  std::string peer_address;
  bool peer_is_loopback;
  std::string path;                    // version segment removed, still percent-encoded
  PathParams params;                   // percent-decoded
  QueryParams query;                   // percent-decoded
  std::optional<Principal> principal;  // set when a valid bearer token came with the request

  // A path parameter of the matched pattern.
  const std::string& param(std::string_view name) const;
  std::optional<std::string> query_value(std::string_view name) const;
  std::string_view header(http::field field) const;
  std::string_view header(std::string_view name) const;

  // The body as JSON. Requires a JSON content type (415 otherwise) and valid JSON (400).
  json::value json_body() const;
  // The body as a JSON object; a missing body counts as {} so bodiless POSTs work.
  json::object json_object() const;

  const Principal& require_principal() const;
  // The signed-in service user: 401 "User not found" before the first PUT /api/users, 403
  // ACCOUNT_DELETED for a deleted account.
  UserRecord require_user() const;
};

// Typed field access on request bodies; a wrong type or a missing required field is a 400 naming
// the field.
std::string require_string(const json::object& body, std::string_view key);
std::optional<std::string> optional_string(const json::object& body, std::string_view key);
std::optional<bool> optional_bool(const json::object& body, std::string_view key);
std::optional<long long> optional_int(const json::object& body, std::string_view key);

}  // namespace nimbrel::service
