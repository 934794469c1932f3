#include "lib/navigation_policy.h"

namespace nimbrel {
namespace {

bool IsWeb(const std::string& scheme) { return scheme == "http" || scheme == "https"; }

// Content that frames and blank documents legitimately use and that never leaves the machine.
bool IsLocalContent(std::string_view url, const std::string& scheme) {
  return url == "about:blank" || url == "about:srcdoc" || scheme == "data" || scheme == "blob";
}

}  // namespace

NavigationPolicy::NavigationPolicy(std::string_view app_origin,
                                   std::optional<Origin> identity_provider)
    : app_(ParseOrigin(app_origin)), identity_provider_(std::move(identity_provider)) {}

bool NavigationPolicy::IsAllowedTopLevel(const std::optional<Origin>& origin) const {
  if (!origin) return false;
  return (app_ && *origin == *app_) || (identity_provider_ && *origin == *identity_provider_);
}

NavigationVerdict NavigationPolicy::Decide(const NavigationRequest& request) const {
  const std::string scheme = SchemeOf(request.target);
  const std::optional<Origin> origin = ParseOrigin(request.target);
  const bool ours = app_ && origin && *origin == *app_;
  using Stage = NavigationRequest::Stage;

  switch (request.stage) {
    case Stage::kNewWindow:
      // The app has one window. A pressed web or mail link still reaches the user, outside.
      return request.user_gesture && IsOpenableUrl(request.target)
                 ? NavigationVerdict::kOpenExternally
                 : NavigationVerdict::kRefuse;

    case Stage::kMainFrameResponse:
      if (IsAllowedTopLevel(origin)) return NavigationVerdict::kAllow;
      // Blank pages, and files the page itself made (a blob or data download).
      if (IsLocalContent(request.target, scheme)) return NavigationVerdict::kAllow;
      return IsWeb(scheme) && origin ? NavigationVerdict::kOpenExternally
                                     : NavigationVerdict::kRefuse;

    case Stage::kAction:
      break;
  }

  if (ours) return request.redirect ? NavigationVerdict::kLoadInView : NavigationVerdict::kAllow;
  if (IsWeb(scheme)) {
    if (!origin) return NavigationVerdict::kRefuse;
    if (IsAllowedTopLevel(origin)) return NavigationVerdict::kAllow;
    // A pressed link or a submitted form to another site leaves the app. Other loads may be a
    // frame's; the main frame's are caught when their response arrives.
    if (request.link_or_form && !request.redirect) {
      return request.user_gesture ? NavigationVerdict::kOpenExternally : NavigationVerdict::kRefuse;
    }
    return NavigationVerdict::kAllow;
  }
  if (request.redirect) return NavigationVerdict::kRefuse;
  if (IsLocalContent(request.target, scheme)) return NavigationVerdict::kAllow;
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
