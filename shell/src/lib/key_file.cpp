/*
 * Keeps the storage key in a file inside a private folder. LoadOrCreateKeyFile first creates or
 * checks the folder, then reads any valid key already there. Only when none is found does it
 * generate a key, writing it to a temporary file that is renamed into place. Fd closes its
 * descriptor when it leaves scope, so each early return releases it.
 */
#include "lib/key_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "lib/key_material.h"

namespace nimbrel {
namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string Reason(const std::string& what, const std::filesystem::path& path) {
  return what + " " + path.string() + ": " + std::strerror(errno);
}

// The folder must be a real directory of ours; its mode is tightened whatever it was.
bool EnsurePrivateFolder(const std::filesystem::path& folder, std::string& error) {
  // EEXIST is tolerated here; the lstat check below decides whether the existing entry is usable.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    error = Reason("cannot create", folder);
    return false;
  }
  struct stat info {};
  // lstat does not follow symlinks, so a link in the folder's place fails S_ISDIR, and a directory
  // of another user fails the owner check.
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
    error = "the key folder " + folder.string() + " is not a directory owned by this user";
    return false;
  }
  // Only the permission bits are compared: 0755 leads to a chmod down to 0700, while exactly 0700
  // skips it.
  if ((info.st_mode & 0777) != 0700 && chmod(folder.c_str(), 0700) != 0) {
    error = Reason("cannot restrict", folder);
    return false;
  }
  return true;
}

bool WriteKeyFile(const std::filesystem::path& folder, const std::string& key, std::string& error) {
  // Written beside and renamed over, so a crash leaves the old key or the new one, never half.
  const std::filesystem::path temp = folder / (std::string(kKeyFileName) + ".new");
  // A temporary file left by an earlier failed run would make the O_EXCL open fail, so it is
  // removed first.
  unlink(temp.c_str());
  {
    Fd fd(open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.get() < 0) {
      error = Reason("cannot create", temp);
      return false;
    }
    const std::string content = key + "\n";
    // A short write counts as failure; the fsync puts the new content on disk before the name is
    // switched to it.
    if (write(fd.get(), content.data(), content.size()) != static_cast<ssize_t>(content.size()) ||
        fsync(fd.get()) != 0) {
      error = Reason("cannot write", temp);
      unlink(temp.c_str());
      return false;
    }
  }
  // The descriptor was closed at the end of the block above, before the rename.
  const std::filesystem::path path = folder / kKeyFileName;
  if (rename(temp.c_str(), path.c_str()) != 0) {
    error = Reason("cannot replace", path);
    unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> ReadKeyFile(const std::filesystem::path& folder) {
  const std::filesystem::path path = folder / kKeyFileName;
  Fd fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) return std::nullopt;
  struct stat info {};
  // A failed stat, a non-regular file or another user's file reads as no key, which makes
  // LoadOrCreateKeyFile write a fresh one over it.
  if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
    return std::nullopt;
  }
  char buffer[128];
  // A single read of up to 128 bytes; a valid key is 44 characters plus a line ending, and any
  // other length fails IsValidStorageKey below.
  const ssize_t got = read(fd.get(), buffer, sizeof buffer);
  if (got <= 0) return std::nullopt;
  std::string text(buffer, static_cast<std::size_t>(got));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (!IsValidStorageKey(text)) return std::nullopt;
  // The mode is repaired only after the key validated, and the result of fchmod is not checked.
  if ((info.st_mode & 0777) != 0600) fchmod(fd.get(), 0600);
  return text;
}

std::optional<std::string> LoadOrCreateKeyFile(const std::filesystem::path& folder,
                                               std::string& error) {
  if (!EnsurePrivateFolder(folder, error)) return std::nullopt;
  if (auto key = ReadKeyFile(folder)) return key;
  auto key = NewStorageKey();
  if (!key) {
    error = "the system gave no random bytes for a new key";
    return std::nullopt;
  }
  if (!WriteKeyFile(folder, *key, error)) return std::nullopt;
  return key;
}

void RemoveKeyFile(const std::filesystem::path& folder) { unlink((folder / kKeyFileName).c_str()); }

}  // namespace nimbrel
