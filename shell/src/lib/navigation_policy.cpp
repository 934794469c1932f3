#include "lib/navigation_policy.h"

namespace nimbrel {
namespace {

bool IsWeb(const std::string& scheme) { return scheme == "http" || scheme == "https"; }

// Documents a frame inside the page may hold besides our own: the blank first document, inline
// content and files the page itself made. None of them leaves the machine.
bool IsInlineContent(std::string_view url, const std::string& scheme) {
  return url == "about:blank" || url == "about:srcdoc" || scheme == "blob";
}

}  // namespace

NavigationPolicy::NavigationPolicy(std::string_view app_origin,
                                   std::optional<Origin> identity_provider,
                                   std::string_view sandbox_origin)
    : app_(ParseOrigin(app_origin)),
      identity_provider_(std::move(identity_provider)),
      sandbox_(sandbox_origin.empty() ? std::nullopt : ParseOrigin(sandbox_origin)) {}

bool NavigationPolicy::IsAllowedTopLevel(const std::optional<Origin>& origin) const {
  if (!origin) return false;
  return (app_ && *origin == *app_) || (identity_provider_ && *origin == *identity_provider_);
}

NavigationVerdict NavigationPolicy::Decide(const NavigationRequest& request) const {
  const std::string scheme = SchemeOf(request.target);
  const std::optional<Origin> origin = ParseOrigin(request.target);
  const bool ours = app_ && origin && *origin == *app_;
  const bool sandbox = sandbox_ && origin && *origin == *sandbox_;
  using Stage = NavigationRequest::Stage;
  using Trigger = NavigationRequest::Trigger;
  const bool pressed = request.user_gesture && request.trigger != Trigger::kOther;

  switch (request.stage) {
    case Stage::kNewWindow:
      // The app has one window. A pressed web or mail link still reaches the user, outside.
      return request.user_gesture && IsOpenableUrl(request.target)
                 ? NavigationVerdict::kOpenExternally
                 : NavigationVerdict::kRefuse;

    case Stage::kMainFrameResponse:
      // Outside addresses were handed to the browser (when pressed) before any request went out;
      // one that gets this far came some other way and stays refused. Blank pages and blobs the
      // page made may show; a data: document never does (it would run as an opaque stranger in
      // the app's window).
      if (IsAllowedTopLevel(origin)) return NavigationVerdict::kAllow;
      return request.target == "about:blank" || scheme == "blob" ? NavigationVerdict::kAllow
                                                                 : NavigationVerdict::kRefuse;

    case Stage::kSubframeResponse:
      // Frames hold our own pages, the HTML sandbox's page and inline content only, never another
      // site (the identity provider included: it signs in in the main frame). The sandbox page is
      // refused as the main frame's document above: it must never replace the app.
      return ours || sandbox || IsInlineContent(request.target, scheme)
                 ? NavigationVerdict::kAllow
                 : NavigationVerdict::kRefuse;

    case Stage::kAction:
      break;
  }

  if (ours) {
    if (!request.redirect) return NavigationVerdict::kAllow;
    // WebKit refuses an HTTP redirect to our scheme, which is how the identity provider returns
    // to the app: the host loads it, but only for the main frame's own load, so that a frame
    // cannot replace the page.
    return request.main_frame_loading ? NavigationVerdict::kLoadInView : NavigationVerdict::kRefuse;
  }
  if (IsWeb(scheme)) {
    if (!origin) return NavigationVerdict::kRefuse;
    // The identity provider loads in the main frame (its frames are refused at their response).
    if (IsAllowedTopLevel(origin)) return NavigationVerdict::kAllow;
    // Any other site: no frame may show it, and the page must not be replaced by it. Only a
    // user's press sends it to the system browser; a script's navigation or a redirect goes
    // nowhere, and no request leaves the machine.
    return pressed && !request.redirect ? NavigationVerdict::kOpenExternally
                                        : NavigationVerdict::kRefuse;
  }
  if (request.redirect) return NavigationVerdict::kRefuse;
  if (IsInlineContent(request.target, scheme)) return NavigationVerdict::kAllow;
  // The action does not name its frame: a main-frame load of the sandbox page is refused when
  // its response arrives.
  if (sandbox) return NavigationVerdict::kAllow;
  // A data: address passes only as a pressed (or script-clicked) link: that is how the page saves
  // a file it made. A download link never becomes a document; a plain one is refused when its
  // response arrives.
  if (scheme == "data") {
    return request.trigger == Trigger::kLinkClick ? NavigationVerdict::kAllow
                                                  : NavigationVerdict::kRefuse;
  }
  if ((scheme == "mailto" || scheme == "tel") && request.user_gesture &&
      IsOpenableUrl(request.target)) {
    return NavigationVerdict::kOpenExternally;
  }
  return NavigationVerdict::kRefuse;
}

std::optional<Origin> IdentityProviderOrigin(std::string_view auth0_domain) {
  if (auth0_domain.empty()) return std::nullopt;
  std::string text(auth0_domain);
  if (text.find("://") == std::string::npos) text = "https://" + text;
  // Only an origin, optionally with one trailing slash.
  if (text.back() == '/') text.pop_back();
  const auto scheme_end = text.find("://");
  const std::string_view authority = std::string_view(text).substr(scheme_end + 3);
  if (authority.empty() || authority.find_first_of("/?#@") != std::string_view::npos) {
    return std::nullopt;
  }
  auto origin = ParseOrigin(text);
  if (!origin || !IsWeb(origin->scheme)) return std::nullopt;
  return origin;
}

}  // namespace nimbrel
