/*
 * Makes one process the owner of a data folder through an exclusive flock on instance.lock, and
 * lets later launches pass their arguments to it over the Unix socket instance.sock in the same
 * folder. Acquire either takes the lock and starts listening, or connects and sends the magic
 * header followed by each argument ended by a NUL byte, then half-closes and waits for the
 * acknowledgement. The owner calls AcceptForwarded when listen_fd is readable; it checks the
 * peer's user, reads to end of stream, splits the arguments and acknowledges. Each wait for socket
 * I/O gives up after kIoTimeoutMs.
 */
#include "platform/posix/instance_lock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

namespace nimbrel::platform {
namespace {

// The header lets the owner refuse connections that are not launches; the acknowledgement is the
// only reply a launch gets.
constexpr std::string_view kMagic = "NIMBREL-ARGS\n";
constexpr std::string_view kAck = "ok\n";
constexpr std::size_t kMaxMessage = 64 * 1024;
constexpr int kIoTimeoutMs = 2000;

// Closes the descriptor when it leaves scope, unless release has handed it over to a member.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

bool SocketAddress(const std::filesystem::path& path, sockaddr_un& address) {
  const std::string text = path.string();
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  // A path that does not fit together with its terminating NUL is refused, never cut short.
  if (text.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return true;
}

bool WaitFor(int fd, short events) {
  pollfd entry{fd, events, 0};
  int ready;
  // Polls again when a signal interrupts it; a timeout or an error returns false.
  do {
    ready = poll(&entry, 1, kIoTimeoutMs);
  } while (ready < 0 && errno == EINTR);
  return ready > 0;
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    if (!WaitFor(fd, POLLOUT)) return false;
    // With MSG_NOSIGNAL, a peer that closed early shows up as an error here rather than as a
    // SIGPIPE that would end the process.
    const ssize_t written = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (written < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (written <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Reads until the peer closes its side, within the size and time limits.
std::optional<std::string> ReadAll(int fd, std::size_t limit) {
  std::string data;
  char buffer[4096];
  while (true) {
    if (!WaitFor(fd, POLLIN)) return std::nullopt;
    const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got < 0) return std::nullopt;
    // A zero-byte read is the peer's shutdown, so the message is complete.
    if (got == 0) return data;
    data.append(buffer, static_cast<std::size_t>(got));
    // The check runs after appending: with a limit of 3 (the acknowledgement), "ok\n" passes, but
    // a fourth byte in the same read fails the whole read.
    if (data.size() > limit) return std::nullopt;
  }
}

}  // namespace

InstanceLock::InstanceLock(std::filesystem::path folder, bool forward)
    : folder_(std::move(folder)), forward_(forward) {}

InstanceLock::~InstanceLock() {
  if (listen_fd_ >= 0) {
    close(listen_fd_);
    std::error_code ec;
    std::filesystem::remove(folder_ / "instance.sock", ec);
  }
  if (lock_fd_ >= 0) close(lock_fd_);
}

SingleInstance::Outcome InstanceLock::Acquire(const std::vector<std::string>& args,
                                              std::string& error) {
  const auto lock_path = folder_ / "instance.lock";
  // O_CLOEXEC keeps child processes from inheriting the descriptor, which would keep the lock held
  // after this process ends.
  Fd lock(open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (lock.get() < 0) {
    error = "cannot open " + lock_path.string() + ": " + std::strerror(errno);
    return Outcome::kFailed;
  }
  // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK instead of blocking.
  if (flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
    lock_fd_ = lock.release();
    // Without a socket this instance still runs; later launches then report that they cannot
    // reach it rather than sharing the folder.
    std::string listen_error;
    Listen(listen_error);
    return Outcome::kPrimary;
  }
  if (errno != EWOULDBLOCK) {
    error = "cannot lock " + lock_path.string() + ": " + std::strerror(errno);
    return Outcome::kFailed;
  }
  if (!forward_) {
    error = "another Nimbrel process is using the data folder " + folder_.string();
    return Outcome::kFailed;
  }

  sockaddr_un address;
  if (!SocketAddress(folder_ / "instance.sock", address)) {
    error = "the data folder path is too long for a local socket";
    return Outcome::kFailed;
  }
  // The owner may have taken the lock a moment ago and not be listening yet.
  for (int attempt = 0; attempt < 20; ++attempt) {
    Fd socket_fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket_fd.get() < 0) break;
    if (connect(socket_fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) !=
        0) {
      // Twenty attempts 100 ms apart give the owner about two seconds to start listening.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      continue;
    }
    // The arguments {"a", ""} become the header followed by "a\0\0", so empty arguments survive
    // the framing.
    std::string message(kMagic);
    for (const auto& arg : args) {
      message += arg;
      message += '\0';
    }
    // Half-closing the write side ends the owner's ReadAll while the reply can still come back on
    // the same socket.
    if (WriteAll(socket_fd.get(), message) && shutdown(socket_fd.get(), SHUT_WR) == 0) {
      if (auto answer = ReadAll(socket_fd.get(), kAck.size()); answer && *answer == kAck) {
        return Outcome::kForwarded;
      }
    }
    // A launch whose exchange fails after connecting is not retried.
    break;
  }
  error = "another Nimbrel process is using the data folder " + folder_.string() +
          " but did not accept the launch";
  return Outcome::kFailed;
}

bool InstanceLock::Listen(std::string& error) {
  const auto socket_path = folder_ / "instance.sock";
  sockaddr_un address;
  if (!SocketAddress(socket_path, address)) {
    error = "socket path too long";
    return false;
  }
  // Non-blocking, so that accept4 returns at once when no launch is waiting.
  Fd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (fd.get() < 0) {
    error = std::strerror(errno);
    return false;
  }
  // Holding the lock proves any existing socket file is left over from a crash.
  unlink(socket_path.c_str());
  if (bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(fd.get(), 8) != 0) {
    error = std::strerror(errno);
    return false;
  }
  listen_fd_ = fd.release();
  return true;
}

std::optional<std::vector<std::string>> InstanceLock::AcceptForwarded() {
  if (listen_fd_ < 0) return std::nullopt;
  // When nothing is waiting, accept4 fails and the call returns std::nullopt.
  Fd peer(accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
  if (peer.get() < 0) return std::nullopt;
  // The folder is private to the user already; this also keeps other users' processes out when
  // it is not.
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (getsockopt(peer.get(), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
      credentials.uid != getuid()) {
    return std::nullopt;
  }
  auto message = ReadAll(peer.get(), kMaxMessage);
  // A message without the header, or one cut off by the time or size limit, is dropped with no
  // reply.
  if (!message || !message->starts_with(kMagic)) return std::nullopt;
  std::vector<std::string> args;
  std::string_view rest = std::string_view(*message).substr(kMagic.size());
  while (!rest.empty()) {
    const auto end = rest.find('\0');
    // A last piece without its NUL means the message was truncated, so the whole message is
    // refused.
    if (end == std::string_view::npos) return std::nullopt;
    args.emplace_back(rest.substr(0, end));
    rest.remove_prefix(end + 1);
  }
  // The acknowledgement goes out only once every argument has parsed; a failed write is ignored
  // because the arguments are already in hand.
  WriteAll(peer.get(), kAck);
  return args;
}

}  // namespace nimbrel::platform
