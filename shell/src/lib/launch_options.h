#pragma once

#include <string>
#include <vector>

namespace nimbrel {

struct LaunchOptions {
  // Run under WebDriver: automation allowed, no single-instance forwarding.
  bool automation = false;
  // Open the web inspector at start (debug builds only).
  bool devtools = false;
  // `--env KEY=VALUE` entries in order.
  std::vector<std::string> env_arguments;
  // Arguments that are links of the product's schemes.
  std::vector<std::string> deep_links;
  // Ignored arguments, one line each.
  std::vector<std::string> problems;
};

// Parses the arguments after the program name. Unknown options are reported and ignored so that a
// desktop launcher passing something unexpected still opens the app.
LaunchOptions ParseLaunchOptions(const std::vector<std::string>& args);

}  // namespace nimbrel
