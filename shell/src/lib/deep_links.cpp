/*
 * Checks deep links and holds them for the page. DeepLinkProblem judges each candidate, and Accept
 * logs the ones it refuses. Links from this process's own launch and from forwarded command lines
 * wait in pending_. Flush hands the whole batch to the emitter once the page listens and an
 * emitter is set. current_ and current_handed_ track the launch link so it leaves at most once,
 * through TakeCurrent or inside a delivered batch.
 */
#include "lib/deep_links.h"

#include <algorithm>
#include <cctype>
#include <iostream>

#include "lib/config.h"
#include "lib/url_policy.h"

namespace nimbrel {
namespace {

bool IsHostChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
}

}  // namespace

std::optional<std::string> DeepLinkProblem(std::string_view link) {
  if (link.size() > kMaxDeepLinkLength) {
    return "longer than " + std::to_string(kMaxDeepLinkLength) + " bytes";
  }
  const std::string scheme = SchemeOf(link);
  if (std::find(config::kDeepLinkSchemes.begin(), config::kDeepLinkSchemes.end(), scheme) ==
      config::kDeepLinkSchemes.end()) {
    return "not a link of the application's schemes";
  }
  std::string_view rest = link.substr(scheme.size() + 1);
  if (!rest.starts_with("//")) return "no \"//\" after the scheme";
  rest.remove_prefix(2);
  // The host ends at the first '/', '?' or '#', so the '@' of a user or the ':' of a port stays
  // inside it and fails the character check.
  const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
  if (host.empty() || !std::all_of(host.begin(), host.end(), IsHostChar)) {
    return "the host is missing or has characters other than letters, digits, dots and dashes";
  }
  // The scan covers the host again and everything after it: path, query and fragment.
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const auto c = static_cast<unsigned char>(rest[i]);
    if (c <= 0x20 || c >= 0x7f || c == '\\' || c == '"' || c == '<' || c == '>') {
      return "a character that must be percent-encoded";
    }
    // A '%' needs two hex digits after it: in "a%2" the check i + 2 >= size catches the missing
    // second digit.
    if (c == '%' &&
        (i + 2 >= rest.size() || !std::isxdigit(static_cast<unsigned char>(rest[i + 1])) ||
         !std::isxdigit(static_cast<unsigned char>(rest[i + 2])))) {
      return "a malformed percent escape";
    }
  }
  return std::nullopt;
}

DeepLinkIntake::DeepLinkIntake(const std::vector<std::string>& launch_links, std::ostream* log)
    : log_(log != nullptr ? *log : std::cerr) {
  for (const auto& link : launch_links) {
    if (!IsDeepLink(link) || !Accept(link, "the command line")) continue;
    // Only the first accepted launch link becomes current_ and is marked; later launch links are
    // held as ordinary ones.
    const bool first = !current_;
    if (first) current_ = link;
    pending_.push_back({link, first});
  }
}

bool DeepLinkIntake::Accept(const std::string& link, std::string_view source) {
  if (auto problem = DeepLinkProblem(link)) {
    log_ << "nimbrel: ignoring a link from " << source << " (" << link.size()
         << " bytes): " << *problem << "\n";
    return false;
  }
  return true;
}

std::optional<std::string> DeepLinkIntake::TakeCurrent() {
  if (!current_ || current_handed_) return std::nullopt;
  current_handed_ = true;
  // Dropping the marked entry keeps a link the page took directly from arriving again as an event.
  std::erase_if(pending_, [](const Held& held) { return held.is_launch_link; });
  return current_;
}

void DeepLinkIntake::Listen() {
  listening_ = true;
  Flush();
}

void DeepLinkIntake::OnForwardedCommandLine(const std::vector<std::string>& args) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    // Index 0 is the forwarding program's name and is never treated as a link, even when it looks
    // like one.
    if (IsDeepLink(args[i]) && Accept(args[i], "a later launch")) pending_.push_back({args[i]});
  }
  Flush();
}

void DeepLinkIntake::Flush() {
  if (!listening_ || pending_.empty() || !emitter_) return;
  std::vector<std::string> links;
  bool carries_launch_link = false;
  for (const auto& held : pending_) {
    links.push_back(held.link);
    carries_launch_link = carries_launch_link || held.is_launch_link;
  }
  // When the emitter refuses, everything stays pending until the next Listen or forwarded command
  // line.
  if (!emitter_(links)) return;
  pending_.clear();
  // A delivered batch that carried the launch link counts as handing it over, so TakeCurrent then
  // returns nothing.
  if (carries_launch_link) current_handed_ = true;
}

}  // namespace nimbrel
