#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "core/net.h"
#include "core/streams.h"
#include "modules/realtime/envelope.h"
#include "modules/realtime/gateway.h"
#include "modules/realtime/stream_handler.h"

namespace nimbrel::service::realtime {

inline constexpr std::size_t kMaxFrameBytes = 1024 * 1024;
inline constexpr std::size_t kMaxSubscriptionsPerSocket = 1000;
// A socket that falls this far behind is cut off rather than allowed to hold unbounded memory.
inline constexpr std::size_t kMaxQueuedBytes = 16 * 1024 * 1024;
inline constexpr std::size_t kMaxQueuedFrames = 8192;

// Where the state of a socket's one write in flight lives. Asio allocates an operation for every
// write and frees it before the write's handler runs; with a fan-out to a thousand sockets those
// allocations all happen inside one publish, so they missed the allocator's small per-thread cache
// and cost over a megabyte of malloc, page faults and heap trimming per published event. With one write
// in flight per socket, one block per socket is always enough; anything larger or a second
// allocation at the same time falls back to the heap.
class WriteMemory {
 public:
  void* allocate(std::size_t size) {
    if (!in_use_ && size <= sizeof(storage_)) {
      in_use_ = true;
      return storage_;
    }
    return ::operator new(size);
  }
  void deallocate(void* pointer) {
    if (pointer == storage_) {
      in_use_ = false;
    } else {
      ::operator delete(pointer);
    }
  }

 private:
  // A frame's write operation is about 1.3 KB (Beast's websocket write over a tcp_stream, with
  // Boost 1.81); the rest is room for other versions.
  alignas(std::max_align_t) unsigned char storage_[2048];
  bool in_use_ = false;
};

// The allocator that hands write operations a socket's WriteMemory.
template <typename T>
class WriteAllocator {
 public:
  using value_type = T;
  explicit WriteAllocator(WriteMemory& memory) noexcept : memory_(&memory) {}
  template <typename U>
  WriteAllocator(const WriteAllocator<U>& other) noexcept : memory_(other.memory_) {}
  T* allocate(std::size_t n) { return static_cast<T*>(memory_->allocate(sizeof(T) * n)); }
  void deallocate(T* pointer, std::size_t) noexcept { memory_->deallocate(pointer); }
  template <typename U>
  bool operator==(const WriteAllocator<U>& other) const noexcept {
    return memory_ == other.memory_;
  }

 private:
  template <typename U>
  friend class WriteAllocator;
  WriteMemory* memory_;
};

// One accepted gateway socket. Reads run in run()'s coroutine; writes go through a queue with at
// most one write in flight, so frames from the socket's own answers and from publishers on the
// hub never interleave.
class GatewaySession final : public Subscriber,
                             public std::enable_shared_from_this<GatewaySession> {
 public:
  GatewaySession(std::unique_ptr<WebSocket> ws, Identity identity, Gateway& gateway);

  // Serves the socket until it closes; detaches from the hub on the way out.
  asio::awaitable<void> run();

  const std::string& user_id() const override { return identity_.user_id; }
  void deliver(SharedFrame frame) override;
  void drop() override;

 private:
  void enqueue(SharedFrame frame);
  void write_next();
  void write_front();
  void close_transport();

  void handle_frame(std::string_view text);
  void on_subscribe(const SubscribeMessage& message);
  void on_unsubscribe(const UnsubscribeMessage& message);
  void on_command(const CommandMessage& message);
  void on_ping();
  void send_error(std::string_view code, std::string_view message, json::object details = {});

  std::unique_ptr<WebSocket> ws_;
  asio::any_io_executor executor_;
  Identity identity_;
  Gateway& gateway_;
  asio::steady_timer delay_timer_;
  std::deque<SharedFrame> queue_;
  WriteMemory write_memory_;
  std::size_t queued_bytes_ = 0;
  bool writing_ = false;
  bool closed_ = false;
};

}  // namespace nimbrel::service::realtime
