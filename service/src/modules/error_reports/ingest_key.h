#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nimbrel::service::error_reports {

// The public key of an error-report request, from wherever a reporting client may put it:
// an auth header "Sentry sentry_key=..., sentry_version=7", or a DSN
// "http://<key>@host/<project>" (the envelope header's "dsn").
std::optional<std::string> key_from_auth_header(std::string_view value);
std::optional<std::string> key_from_dsn(std::string_view dsn);

}  // namespace nimbrel::service::error_reports
