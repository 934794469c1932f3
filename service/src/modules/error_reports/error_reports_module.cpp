/*
 * Accepts error-report envelopes at the project path, checks them in a fixed order, and keeps the
 * parsed envelope in one store shared with the test-only listing and clearing routes. The checks
 * run cheapest first: project id, origin, content encoding, then any key sent with the request,
 * and only after the body is parsed the key from the envelope's dsn. A stored envelope gains
 * project_id and received_at beside its header and items.
 */
#include "modules/error_reports/error_reports_module.h"

#include <memory>

#include "core/request_context.h"
#include "modules/error_reports/ingest_key.h"
#include "modules/error_reports/report_envelope.h"
#include "modules/error_reports/report_store.h"

namespace nimbrel::service::error_reports {

namespace {

// Reporting clients read these from the answer (rate limits, refusals) when CORS lets them.
const std::string& exposed_headers() {
  static const std::string names = "X-Sentry-Error, X-Sentry-Rate-Limits, Retry-After";
  return names;
}

// The query's sentry_key wins when non-empty; otherwise X-Sentry-Auth is tried before
// Authorization, and a header not in the "Sentry ..." form yields nothing.
std::optional<std::string> key_from_request(const RequestContext& ctx) {
  if (auto key = ctx.query_value("sentry_key"); key && !key->empty()) return key;
  for (std::string_view name : {"X-Sentry-Auth", "Authorization"}) {
    if (auto key = key_from_auth_header(ctx.header(name))) return key;
  }
  return std::nullopt;
}

Response ingest(RequestContext& ctx, ReportStore& store) {
  const Settings& settings = ctx.services.settings;
  if (ctx.param("project_id") != settings.error_report_project_id) {
    throw HttpError(http::status::not_found, "PROJECT_NOT_FOUND", "Unknown error-report project");
  }
  std::string_view origin = ctx.header(http::field::origin);
  // A request without an Origin header passes this check.
  if (!origin.empty() && !settings.origin_allowed(origin)) {
    throw forbidden("Origin not allowed", "ORIGIN_NOT_ALLOWED");
  }
  std::string_view encoding = ctx.header(http::field::content_encoding);
  if (!encoding.empty() && !beast::iequals(encoding, "identity")) {
    throw HttpError(http::status::unsupported_media_type, "UNSUPPORTED_ENCODING",
                    "Compressed envelopes are not accepted; send them uncompressed");
  }
  // A key that came with the request is checked before the body is parsed at all.
  std::optional<std::string> key = key_from_request(ctx);
  if (key && *key != settings.error_report_public_key) {
    throw forbidden("Unknown error-report key", "INVALID_KEY");
  }

  json::object envelope;
  try {
    envelope = parse_envelope(ctx.request.body());
  } catch (const EnvelopeError& e) {
    throw bad_request(e.what(), "INVALID_ENVELOPE");
  }
  if (!key) {
    // The header is always an object here, since parse_envelope sets it or throws.
    const json::value* dsn = envelope.at("header").as_object().if_contains("dsn");
    if (dsn && dsn->is_string()) key = key_from_dsn(dsn->as_string());
    if (!key) {
      throw HttpError(http::status::unauthorized, "MISSING_KEY",
                      "Missing error-report key: give sentry_key in the query or auth header");
    }
    // The dsn key gets the same comparison as one sent with the request.
    if (*key != settings.error_report_public_key) {
      throw forbidden("Unknown error-report key", "INVALID_KEY");
    }
  }

  envelope["project_id"] = settings.error_report_project_id;
  envelope["received_at"] = iso8601(ctx.services.clock.now());
  // Stored with the raw body's byte count as well as the parsed envelope.
  store.add(std::move(envelope), ctx.request.body().size());

  Response r = json_ok(json::object{});
  r.header("Access-Control-Expose-Headers", exposed_headers());
  return r;
}

}  // namespace

void register_routes(Router& router, Services& services) {
  // One store per registration, captured by all three routes, so the listing shows exactly what
  // ingest added.
  auto store = std::make_shared<ReportStore>();

  // The path reporting clients derive from the DSN; the key is the credential, not a bearer.
  router.post("/api/{project_id}/envelope",
              [store](RequestContext& ctx) { return ingest(ctx, *store); },
              {.auth = Auth::none, .body_limit = kMaxEnvelopeBytes});

  // Both inspection routes are test-only and need no token.
  const RouteOptions test_only{.auth = Auth::none, .test_only = true};
  router.get(
      "/__test/error-reports",
      [store, &services](RequestContext&) {
        json::object body;
        body["dsn"] = services.settings.error_report_dsn();
        body["reports"] = store->list();
        return json_ok(body);
      },
      test_only);
  router.del(
      "/__test/error-reports",
      [store](RequestContext&) {
        json::object body;
        body["success"] = true;
        body["cleared"] = store->clear();
        return json_ok(body);
      },
      test_only);
}

}  // namespace nimbrel::service::error_reports
