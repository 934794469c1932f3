#include "lib/deep_links.h"

#include "lib/url_policy.h"

namespace nimbrel {

DeepLinkIntake::DeepLinkIntake(const std::vector<std::string>& launch_links) {
  if (!launch_links.empty()) current_ = launch_links.front();
}

std::vector<std::string> DeepLinkIntake::TakePending() {
  std::vector<std::string> links(pending_.begin(), pending_.end());
  pending_.clear();
  return links;
}

void DeepLinkIntake::OnForwardedCommandLine(const std::vector<std::string>& args) {
  bool added = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (IsDeepLink(args[i])) {
      pending_.push_back(args[i]);
      added = true;
    }
  }
  if (added && listener_) listener_();
}

}  // namespace nimbrel
