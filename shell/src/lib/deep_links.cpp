#include "lib/deep_links.h"

#include "lib/url_policy.h"

namespace nimbrel {

DeepLinkIntake::DeepLinkIntake(const std::vector<std::string>& launch_links) {
  for (const auto& link : launch_links) {
    if (!IsDeepLink(link)) continue;
    if (!current_) current_ = link;
    pending_.push_back(link);
  }
}

void DeepLinkIntake::Listen() {
  listening_ = true;
  Flush();
}

void DeepLinkIntake::OnForwardedCommandLine(const std::vector<std::string>& args) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (IsDeepLink(args[i])) pending_.push_back(args[i]);
  }
  Flush();
}

void DeepLinkIntake::Flush() {
  if (!listening_ || pending_.empty() || !emitter_) return;
  const std::vector<std::string> links(pending_.begin(), pending_.end());
  if (emitter_(links)) pending_.clear();
}

}  // namespace nimbrel
