/*
 * Starts the shell on the GTK backend with the full argument list and returns RunShell's exit
 * code.
 */
#include <string>
#include <vector>

#include "lib/startup.h"
#include "platform/gtk/gtk_platform.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  nimbrel::platform::gtk::GtkPlatform platform;
  return nimbrel::RunShell(platform, args);
}
