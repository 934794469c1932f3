#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include "core/net.h"

namespace nimbrel::service {

// Thrown from handlers to end a request with a JSON error body; the dispatcher turns it into
// {"error": message, "code": code} with the given status.
class HttpError : public std::runtime_error {
 public:
  HttpError(http::status status, std::string code, const std::string& message)
      : std::runtime_error(message), status_(status), code_(std::move(code)) {}

  http::status status() const { return status_; }
  const std::string& code() const { return code_; }

 private:
  http::status status_;
  std::string code_;
};

inline HttpError bad_request(const std::string& message, std::string code = "BAD_REQUEST") {
  return HttpError(http::status::bad_request, std::move(code), message);
}
inline HttpError not_found(const std::string& message = "Not found",
                           std::string code = "NOT_FOUND") {
  return HttpError(http::status::not_found, std::move(code), message);
}
inline HttpError forbidden(const std::string& message, std::string code = "FORBIDDEN") {
  return HttpError(http::status::forbidden, std::move(code), message);
}
inline HttpError unauthorized(const std::string& message, std::string code = "NOT_AUTHENTICATED") {
  return HttpError(http::status::unauthorized, std::move(code), message);
}

}  // namespace nimbrel::service
