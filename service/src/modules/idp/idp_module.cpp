/*
 * Registers the identity-provider HTTP routes: the authorization page and its sign-in form, the
 * token endpoint, discovery, signing keys, userinfo, logout and revocation. One IdpState per
 * registration holds the store of pending requests and codes and the refresh-token store, and
 * every route lambda shares it through a shared_ptr. GET /authorize checks the client, saves the
 * request and renders a page that carries only the request id. POST /authorize takes that id and
 * an e-mail address, drops the request and issues a code tied to the browser's provider-session
 * cookie. POST /oauth/token redeems that code with PKCE or rotates a refresh token, while logout,
 * revocation and account deletion end refresh tokens by session, family or subject.
 */
#include "modules/idp/idp_module.h"

#include <memory>

#include "core/request_context.h"
#include "modules/idp/authorization_store.h"
#include "modules/idp/identity.h"
#include "modules/idp/pkce.h"
#include "modules/idp/refresh_tokens.h"
#include "modules/idp/sign_in_page.h"
#include "modules/idp/token_issuer.h"

namespace nimbrel::service::idp {

namespace {

// The only connection name accepted besides the social ones; social_label gives it no label, so
// the page shows the plain e-mail form.
constexpr std::string_view kEmailConnection = "Username-Password-Authentication";
// Names the browser's provider session, so signing out there can end the refresh tokens of every
// account signed in from it.
constexpr std::string_view kSessionCookie = "nimbrel_idp_session";

// The name the sign-in page gives a social connection the sign-in buttons choose; empty for the
// e-mail connection and unknown ones. The stand-in has no outside accounts, so every connection
// signs in by e-mail on the same page.
std::string social_label(std::string_view connection) {
  if (connection == "google-oauth2") return "Google";
  if (connection == "apple") return "Apple";
  return {};
}

// Built once per register_routes call and shared by all routes, so a request saved by GET
// /authorize is found by POST /authorize and a code issued there is redeemable at /oauth/token.
// codes holds both pending requests (save, find, drop) and issued codes (issue, redeem).
struct IdpState {
  // Both lifetimes come from settings as whole seconds and are passed to the stores as
  // std::chrono::seconds.
  IdpState(Services& s)
      : codes(s.clock, std::chrono::seconds(s.settings.authorization_code_ttl_seconds)),
        refresh(s.db, s.clock, std::chrono::seconds(s.settings.refresh_token_ttl_seconds)) {}
  AuthorizationStore codes;
  RefreshTokenStore refresh;
};

// The OAuth error body is {"error", "error_description"} with the given status. Only the token and
// revoke endpoints use it; authorize errors go back through answer_client instead.
Response oauth_error(http::status status, std::string_view error, std::string_view description) {
  json::object body;
  body["error"] = error;
  body["error_description"] = description;
  return json_ok(body, status);
}

// Each origin is prefixed with a space so the result can follow the directive name directly:
// origins {A} and extras {B} give " A B".
std::string frame_ancestors(const Settings& s) {
  std::string out;
  for (const auto& o : s.allowed_origins) out += " " + o;
  for (const auto& o : s.extra_origins) out += " " + o;
  return out;
}

// Answer for response_mode=web_message: the page posts the result to the opener frame.
Response web_message_answer(const Services& services, const std::string& redirect_uri,
                            json::object response) {
  // A fresh nonce for each answer. The policy below allows only scripts carrying it, so the one
  // inline script runs and no other script can.
  std::string nonce = random_token(16);
  json::object message;
  message["type"] = "authorization_response";
  message["response"] = std::move(response);
  // The message is addressed to the redirect_uri's origin, so only a window at that origin
  // receives it. If no origin can be parsed, the string "null" is used.
  std::string target = url_origin(redirect_uri).value_or("null");
  // JSON in a script block: escape "<" so no "</script>" can end it early.
  std::string payload = json::serialize(message);
  std::string safe_payload;
  for (char c : payload) {
    if (c == '<') {
      safe_payload += "\\u003c";
    } else {
      safe_payload.push_back(c);
    }
  }
  // The target is serialized as a JSON string, so it lands in the script as a quoted literal.
  std::string html =
      "<!doctype html><html><head><meta charset=\"utf-8\"></head><body><script nonce=\"" + nonce +
      "\">window.parent.postMessage(" + safe_payload + ", " + json::serialize(json::value(target)) +
      ");</script></body></html>";
  Response r;
  r.content_type = "text/html; charset=utf-8";
  r.body = std::move(html);
  // The page may carry an authorization code, so it must not be cached.
  r.header("Cache-Control", "no-store");
  r.header("Content-Security-Policy", "default-src 'none'; script-src 'nonce-" + nonce +
                                          "'; frame-ancestors" +
                                          frame_ancestors(services.settings));
  return r;
}

// Sends the result of an authorization back to the client the way it asked for.
Response answer_client(const Services& services, const AuthorizationRequest& req,
                       std::vector<std::pair<std::string, std::string>> params) {
  // state is echoed only when the client sent one, and it is appended after the result parameters.
  if (!req.state.empty()) params.emplace_back("state", req.state);
  if (req.response_mode == "web_message") {
    json::object response;
    // The parameters become one JSON object. A repeated key keeps the last value, since each
    // assignment overwrites the earlier one.
    for (auto& [k, v] : params) response[k] = v;
    return web_message_answer(services, req.redirect_uri, std::move(response));
  }
  // In query mode the parameters are added to redirect_uri's query string and the browser is
  // redirected there.
  return redirect(append_query(req.redirect_uri, params));
}

// Splits the Cookie header on ';', drops leading spaces and returns the value of the first pair
// whose name matches exactly. Only the first '=' splits a pair, so "a=1; s=x=y" gives "x=y" for s.
// An empty header gives nullopt.
std::optional<std::string> cookie_value(const RequestContext& ctx, std::string_view name) {
  std::string_view rest = ctx.header(http::field::cookie);
  while (!rest.empty()) {
    auto end = rest.find(';');
    std::string_view pair = rest.substr(0, end);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    auto eq = pair.find('=');
    if (eq != std::string_view::npos && pair.substr(0, eq) == name) {
      return std::string(pair.substr(eq + 1));
    }
    // The last pair has no ';' after it, so the loop stops there. Otherwise it skips past the
    // separator.
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return std::nullopt;
}

// HttpOnly keeps the value out of page scripts. Logout calls this with an empty value and
// Max-Age=0 to clear the cookie.
std::string session_cookie(std::string_view value, std::chrono::seconds max_age) {
  return std::string(kSessionCookie) + "=" + std::string(value) +
         "; Path=/; Max-Age=" + std::to_string(max_age.count()) + "; HttpOnly; SameSite=Lax";
}

// The browser's provider session: the one its cookie names when that session still has live
// tokens, else a new one. Only sessions this provider started are taken over, so a cookie planted
// by someone else cannot tie a victim's sign-in to a session they can end.
std::string provider_session(const RequestContext& ctx, IdpState& state) {
  // The && chain short-circuits, so the store is asked only about values of the right length and
  // alphabet. If any check fails, a fresh session is returned.
  if (auto value = cookie_value(ctx, kSessionCookie);
      value && value->size() == 43 &&
      value->find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") ==
          std::string::npos &&
      state.refresh.knows_session(provider_session_hash(*value))) {
    return *value;
  }
  return random_token(32);
}

Response issue_code_and_return(Services& services, IdpState& state, const RequestContext& ctx,
                               const AuthorizationRequest& req, Identity who) {
  // The session is resolved before the code exists because the code stores the session's hash,
  // which the token endpoint later copies into any refresh token.
  std::string session = provider_session(ctx, state);
  std::string code =
      state.codes.issue_code(req, std::move(who), provider_session_hash(session));
  Response r = answer_client(services, req, {{"code", code}});
  // The cookie is set again on every sign-in with the refresh-token lifetime as Max-Age, so the
  // browser's copy gets a full lifetime each time.
  r.header("Set-Cookie",
           session_cookie(session,
                          std::chrono::seconds(services.settings.refresh_token_ttl_seconds)));
  return r;
}

// The media type is lowercased and cut at ';' with trailing spaces dropped: "Application/JSON;
// charset=utf-8" gives "application/json". A JSON body must be an object whose values are strings.
// Null members are skipped, and any other value rejects the whole body.
std::optional<QueryParams> form_or_json_params(const RequestContext& ctx) {
  std::string_view type = ctx.header(http::field::content_type);
  std::string media = lowercase(type.substr(0, type.find(';')));
  while (!media.empty() && media.back() == ' ') media.pop_back();
  if (media == "application/x-www-form-urlencoded") return parse_query(ctx.request.body());
  if (media == "application/json") {
    json::error_code ec;
    json::value v = json::parse(ctx.request.body(), ec);
    if (ec || !v.is_object()) return std::nullopt;
    QueryParams out;
    for (const auto& [k, val] : v.as_object()) {
      if (val.is_string()) {
        out.emplace(std::string(k), std::string(val.as_string()));
      } else if (!val.is_null()) {
        return std::nullopt;
      }
    }
    return out;
  }
  // Any other content type, or a missing one, rejects the body.
  return std::nullopt;
}

Response authorize_get(Services& services, IdpState& state, RequestContext& ctx) {
  const Settings& s = services.settings;
  auto get = [&](std::string_view k) { return ctx.query_value(k).value_or(""); };
  std::string client_id = get("client_id");
  std::string redirect_uri = get("redirect_uri");
  // Never redirect to an address we cannot vouch for: errors about the client itself are shown
  // here instead of being sent back.
  if (client_id != s.client_id) {
    return html_page(render_error_page("Sign-in failed", "Unknown client_id."),
                     http::status::bad_request);
  }
  auto origin = url_origin(redirect_uri);
  if (!origin || !s.origin_allowed(*origin)) {
    return html_page(
        render_error_page("Sign-in failed", "The redirect_uri is not an allowed address."),
        http::status::bad_request);
  }

  AuthorizationRequest req;
  req.client_id = client_id;
  req.redirect_uri = redirect_uri;
  req.state = get("state");
  req.nonce = get("nonce");
  // A missing or empty scope becomes "openid". A non-empty one is read a second time and used as
  // given.
  req.scope = get("scope").empty() ? "openid" : get("scope");
  // An absent audience takes the configured one. The check below then rejects any other value, so
  // only the configured audience gets through.
  req.audience = get("audience").empty() ? s.audience : get("audience");
  req.code_challenge = get("code_challenge");
  std::string mode = get("response_mode");
  req.response_mode = mode.empty() ? "query" : mode;
  // The mode is reset to query first, so the error itself goes back by redirect to the already
  // vetted redirect_uri.
  if (req.response_mode != "query" && req.response_mode != "web_message") {
    req.response_mode = "query";
    return answer_client(
        services, req,
        {{"error", "invalid_request"}, {"error_description", "Unsupported response_mode."}});
  }
  // Captures req by reference, so every later error uses the response_mode and state set above.
  auto fail = [&](std::string_view error, std::string_view description) {
    return answer_client(
        services, req,
        {{"error", std::string(error)}, {"error_description", std::string(description)}});
  };
  if (get("response_type") != "code") {
    return fail("unsupported_response_type", "Only response_type=code is supported.");
  }
  // Both conditions must hold: the method must be exactly S256 and the challenge text must pass
  // is_valid_pkce_text.
  if (get("code_challenge_method") != "S256" || !is_valid_pkce_text(req.code_challenge)) {
    return fail("invalid_request", "PKCE with code_challenge_method=S256 is required.");
  }
  if (req.audience != s.audience) return fail("access_denied", "Unknown audience.");

  std::string connection = get("connection");
  // An empty connection means the plain e-mail page. Otherwise only kEmailConnection and the names
  // social_label knows are accepted.
  if (!connection.empty() && connection != kEmailConnection && social_label(connection).empty()) {
    return fail("invalid_request", "Unknown connection.");
  }
  // There is no remembered provider session, so silent sign-in always needs the page.
  if (get("prompt") == "none") return fail("login_required", "Login required");

  // Every connection gets the page: signing someone in without it would pick an account for
  // whoever opened the link.
  req.connection = connection;
  SignInPage page;
  page.email = get("login_hint");
  page.connection = social_label(connection);
  // Only the id goes into the page. The request itself stays server-side, and req is moved from
  // here.
  page.request_id = state.codes.save_request(std::move(req));
  return html_page(render_sign_in_page(page));
}

Response authorize_post(Services& services, IdpState& state, RequestContext& ctx) {
  std::string_view type = ctx.header(http::field::content_type);
  // The media type is lowercased and cut at ';' but not trimmed, and it must equal the form type
  // exactly.
  if (lowercase(type.substr(0, type.find(';'))) != "application/x-www-form-urlencoded") {
    return html_page(render_error_page("Sign-in failed", "Unexpected form encoding."),
                     http::status::unsupported_media_type);
  }
  auto form = parse_query(ctx.request.body());
  if (!form) {
    return html_page(render_error_page("Sign-in failed", "Malformed form."),
                     http::status::bad_request);
  }
  std::string request_id = query_get(*form, "request_id").value_or("");
  // An empty or unknown request_id finds nothing and gets the expired page.
  auto req = state.codes.find_request(request_id);
  if (!req) {
    return html_page(
        render_error_page("Sign-in expired",
                          "This sign-in page has expired. Go back to Nimbrel and try again."),
        http::status::bad_request);
  }
  // Only spaces are trimmed, from both ends.
  std::string email = query_get(*form, "email").value_or("");
  while (!email.empty() && email.back() == ' ') email.pop_back();
  while (!email.empty() && email.front() == ' ') email.erase(email.begin());
  if (!is_plausible_email(email)) {
    // The page is shown again with the same request_id and the address as typed. The request has
    // not been dropped yet, so the user can correct it and resubmit.
    SignInPage page{request_id, email, social_label(req->connection),
                    "Enter a valid e-mail address."};
    return html_page(render_sign_in_page(page), http::status::bad_request);
  }
  // The request is dropped before the code is issued, so submitting the same page again gets the
  // expired page instead of a second code.
  state.codes.drop_request(request_id);
  return issue_code_and_return(services, state, ctx, *req,
                               identity_for_email(services.users, email));
}

Response token(Services& services, IdpState& state, RequestContext& ctx) {
  const Settings& s = services.settings;
  auto params = form_or_json_params(ctx);
  if (!params) {
    return oauth_error(http::status::bad_request, "invalid_request",
                       "Send a form-encoded or JSON object body of strings.");
  }
  auto get = [&](std::string_view k) { return query_get(*params, k).value_or(""); };
  std::string grant_type = get("grant_type");
  // client_id is checked before grant_type, so an unknown client gets invalid_client even for an
  // unsupported grant.
  if (get("client_id") != s.client_id) {
    return oauth_error(http::status::unauthorized, "invalid_client", "Unknown client_id.");
  }

  if (grant_type == "authorization_code") {
    std::string code = get("code");
    std::string verifier = get("code_verifier");
    if (code.empty() || verifier.empty()) {
      return oauth_error(http::status::bad_request, "invalid_request",
                         "code and code_verifier are required.");
    }
    std::string reused_family;
    // When the code was already redeemed, redeem fills reused_family. That family's refresh tokens
    // are then revoked, ending whatever the earlier exchange obtained.
    auto result = state.codes.redeem(code, &reused_family);
    if (auto* err = std::get_if<CodeError>(&result)) {
      if (*err == CodeError::reused) {
        state.refresh.revoke_family(reused_family);
        return oauth_error(http::status::bad_request, "invalid_grant",
                           "Authorization code has already been used.");
      }
      return oauth_error(http::status::bad_request, "invalid_grant",
                         *err == CodeError::expired ? "Authorization code has expired."
                                                    : "Invalid authorization code.");
    }
    auto& granted = std::get<AuthorizationCode>(result);
    // The comparison is exact. GET /authorize refused any redirect_uri without an allowed origin,
    // so an empty value here never matches.
    if (granted.request.redirect_uri != get("redirect_uri")) {
      return oauth_error(http::status::bad_request, "invalid_grant",
                         "redirect_uri does not match the authorization request.");
    }
    if (!verify_pkce_s256(verifier, granted.request.code_challenge)) {
      return oauth_error(http::status::bad_request, "invalid_grant",
                         "Failed to verify code verifier.");
    }
    std::optional<std::string> refresh;
    // A refresh token is issued only when the granted scope contains offline_access. It carries
    // the code's family id and session hash, so reuse, revocation and logout can find it later.
    if (scope_has(granted.request.scope, "offline_access")) {
      refresh =
          state.refresh.issue({granted.family_id, granted.request.client_id, granted.request.scope,
                               granted.request.audience, granted.identity, granted.session_hash});
    }
    // The authorize request's nonce is passed on here. The refresh grant below passes an empty
    // one.
    return json_ok(token_response(services, granted.identity, granted.request.scope,
                                  granted.request.audience, granted.request.nonce, refresh));
  }

  if (grant_type == "refresh_token") {
    std::string presented = get("refresh_token");
    if (presented.empty()) {
      return oauth_error(http::status::bad_request, "invalid_request",
                         "refresh_token is required.");
    }
    // Spending the presented token and issuing its successor share one transaction. Success
    // commits at the end of the branch.
    Transaction tx(services.db);
    auto result = state.refresh.spend(presented);
    if (auto* err = std::get_if<RefreshError>(&result)) {
      tx.commit();  // keep a family revocation caused by reuse
      switch (*err) {
        case RefreshError::reused:
          return oauth_error(http::status::bad_request, "invalid_grant",
                             "Refresh token has already been used; its sessions were revoked.");
        case RefreshError::expired:
          return oauth_error(http::status::bad_request, "invalid_grant",
                             "Refresh token has expired.");
        case RefreshError::revoked:
          return oauth_error(http::status::bad_request, "invalid_grant",
                             "Refresh token was revoked.");
        case RefreshError::unknown:
          break;
      }
      return oauth_error(http::status::bad_request, "invalid_grant",
                         "Unknown or invalid refresh token.");
    }
    RefreshGrant grant = std::get<RefreshGrant>(std::move(result));
    if (grant.client_id != s.client_id) {
      return oauth_error(http::status::bad_request, "invalid_grant",
                         "Refresh token belongs to another client.");
    }
    // Name and picture may have changed since sign-in; the subject never does.
    if (auto user = services.users.find_by_sub(grant.identity.sub)) {
      grant.identity.email = user->email;
      grant.identity.name = user->name;
      grant.identity.picture = user->picture;
    }
    // The successor is issued from the spent token's grant, so it keeps the same family, scope,
    // audience and session hash.
    std::string successor = state.refresh.issue(grant);
    tx.commit();
    return json_ok(
        token_response(services, grant.identity, grant.scope, grant.audience, "", successor));
  }

  // Reached by any other grant_type, including an empty one.
  return oauth_error(http::status::bad_request, "unsupported_grant_type",
                     "grant_type must be authorization_code or refresh_token.");
}

json::object discovery(const Settings& s) {
  std::string base = s.issuer_url();
  // One trailing '/' is dropped for building endpoint paths, but "issuer" keeps issuer_url()
  // exactly. An issuer ending in "/" still yields paths like ".../oauth/token" without a double
  // slash.
  if (!base.empty() && base.back() == '/') base.pop_back();
  json::object d;
  d["issuer"] = s.issuer_url();
  d["authorization_endpoint"] = base + "/authorize";
  d["token_endpoint"] = base + "/oauth/token";
  d["userinfo_endpoint"] = base + "/userinfo";
  d["jwks_uri"] = base + "/.well-known/jwks.json";
  d["end_session_endpoint"] = base + "/v2/logout";
  d["revocation_endpoint"] = base + "/oauth/revoke";
  d["response_types_supported"] = json::array{"code"};
  d["response_modes_supported"] = json::array{"query", "web_message"};
  d["grant_types_supported"] = json::array{"authorization_code", "refresh_token"};
  d["subject_types_supported"] = json::array{"public"};
  d["id_token_signing_alg_values_supported"] = json::array{"RS256"};
  d["code_challenge_methods_supported"] = json::array{"S256"};
  d["token_endpoint_auth_methods_supported"] = json::array{"none"};
  d["scopes_supported"] = json::array{"openid", "profile", "email", "offline_access"};
  d["claims_supported"] =
      json::array{"iss",  "sub",      "aud",    "exp", "iat", "nonce", "email", "email_verified",
                  "name", "nickname", "picture"};
  return d;
}

}  // namespace

void register_routes(Router& router, Services& services) {
  // services is captured by reference in every route, so it must outlive the router. state is kept
  // alive by the shared_ptr copies the lambdas and the deletion hook hold.
  auto state = std::make_shared<IdpState>(services);
  const RouteOptions open{.auth = Auth::none};

  router.get(
      "/authorize",
      [&services, state](RequestContext& ctx) { return authorize_get(services, *state, ctx); },
      open);
  // The body limits are 16 KiB for the sign-in form and 64 KiB for the token and revoke bodies.
  router.post(
      "/authorize",
      [&services, state](RequestContext& ctx) { return authorize_post(services, *state, ctx); },
      RouteOptions{.auth = Auth::none, .body_limit = 16 * 1024});
  router.post(
      "/oauth/token",
      [&services, state](RequestContext& ctx) { return token(services, *state, ctx); },
      RouteOptions{.auth = Auth::none, .body_limit = 64 * 1024});
  router.get(
      "/.well-known/openid-configuration",
      [&services](RequestContext&) { return json_ok(discovery(services.settings)); }, open);
  router.get(
      "/.well-known/jwks.json",
      [&services](RequestContext&) {
        json::object body;
        body["keys"] = json::array{services.signing_key.public_jwk()};
        return json_ok(body);
      },
      open);
  router.get(
      "/userinfo",
      [](RequestContext& ctx) {
        // The route requires auth, so the principal comes from the request's credentials.
        // email_verified is always reported as true.
        const Principal& p = ctx.require_principal();
        json::object body;
        body["sub"] = p.sub;
        body["email"] = p.email;
        body["email_verified"] = true;
        body["name"] = p.name;
        body["picture"] = p.picture;
        return json_ok(body);
      },
      RouteOptions{.auth = Auth::required});
  router.get(
      "/v2/logout",
      [&services, state](RequestContext& ctx) {
        // Checked first, so a bad link neither bounces users to arbitrary sites nor signs them out.
        auto return_to = ctx.query_value("returnTo");
        // An empty returnTo is treated the same as an absent one.
        bool has_return = return_to && !return_to->empty();
        if (has_return) {
          auto origin = url_origin(*return_to);
          if (!origin || !services.settings.origin_allowed(*origin)) {
            return json_error(http::status::bad_request, "INVALID_RETURN_TO",
                              "returnTo is not an allowed address");
          }
        }
        // Signing out ends every account signed in from this browser, as the client forgets
        // them all too.
        if (auto session = cookie_value(ctx, kSessionCookie); session && !session->empty()) {
          // Any non-empty cookie value is hashed and its session revoked. There is no format check
          // like the one in provider_session.
          state->refresh.revoke_session(provider_session_hash(*session));
        }
        Response r;
        if (has_return) {
          r = redirect(*return_to);
        } else {
          json::object body;
          body["success"] = true;
          r = json_ok(body);
        }
        // The cookie is cleared with an empty value and Max-Age=0, whether the answer is a
        // redirect or JSON.
        r.header("Set-Cookie", session_cookie("", std::chrono::seconds(0)));
        return r;
      },
      open);
  // Token revocation: the refresh token's whole family ends. Unknown tokens are answered the
  // same way, so the answer tells nothing about which tokens exist.
  router.post(
      "/oauth/revoke",
      [&services, state](RequestContext& ctx) {
        auto params = form_or_json_params(ctx);
        if (!params) {
          return oauth_error(http::status::bad_request, "invalid_request",
                             "Send a form-encoded or JSON object body of strings.");
        }
        // Only the configured client may revoke, and that client id is passed to the store with
        // the token.
        if (query_get(*params, "client_id").value_or("") != services.settings.client_id) {
          return oauth_error(http::status::unauthorized, "invalid_client", "Unknown client_id.");
        }
        std::string token = query_get(*params, "token").value_or("");
        if (token.empty()) {
          return oauth_error(http::status::bad_request, "invalid_request", "token is required.");
        }
        state->refresh.revoke_token_family(token, services.settings.client_id);
        // An empty object is returned once a non-empty token is given, whatever the store found.
        return json_ok(json::object{});
      },
      RouteOptions{.auth = Auth::none, .body_limit = 64 * 1024});

  // Deleting an account revokes every refresh token of that subject. The hook holds its own copy
  // of state.
  services.account_deleted_hooks.push_back(
      [state](const UserRecord& user) { state->refresh.revoke_subject(user.sub); });
}

}  // namespace nimbrel::service::idp
