/*
 * Sorts command-line arguments into switches, environment entries, deep links and problem lines;
 * no argument makes parsing fail.
 */
#include "lib/launch_options.h"

#include "lib/url_policy.h"

namespace nimbrel {

LaunchOptions ParseLaunchOptions(const std::vector<std::string>& args) {
  LaunchOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--automation") {
      options.automation = true;
    } else if (arg == "--devtools") {
      options.devtools = true;
    } else if (arg == "--env") {
      // "--env" consumes the next argument as its value; as the last argument it is reported
      // instead.
      if (i + 1 < args.size()) {
        options.env_arguments.push_back(args[++i]);
      } else {
        options.problems.push_back("ignoring --env without KEY=VALUE");
      }
    } else if (arg.starts_with("--env=")) {
      options.env_arguments.push_back(arg.substr(6));
    } else if (IsDeepLink(arg)) {
      options.deep_links.push_back(arg);
    } else if (arg.starts_with("-")) {
      options.problems.push_back("ignoring unknown option " + arg);
    } else {
      options.problems.push_back("ignoring argument \"" + arg + "\" (not a nimbrel: link)");
    }
  }
  return options;
}

}  // namespace nimbrel
