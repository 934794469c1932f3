/*
 * Logs one line to standard error, stamped with the shared clock's time.
 */
#include "core/services.h"

#include <iostream>

namespace nimbrel::service {

void Services::log(std::string_view message) const {
  std::cerr << "[" << iso8601(clock.now()) << "] " << message << '\n';
}

}  // namespace nimbrel::service
