#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace nimbrel::service {

std::string read_file(const std::filesystem::path& file);
// Writes via a temporary file and rename, so a crash never leaves half a file. `owner_only`
// creates the file with mode 0600 (for secrets).
void write_file_atomically(const std::filesystem::path& file, std::string_view content,
                           bool owner_only);

}  // namespace nimbrel::service
