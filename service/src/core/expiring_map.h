#pragma once

#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "core/clock.h"

namespace nimbrel::service {

// Short-lived entries (tickets, sign-in requests, codes) found by key, with a capacity. Entries
// are kept in the order they were added, which is the order they expire in as long as every
// entry of one map lives equally long. So dropping the expired ones, and the oldest ones beyond
// the capacity, only ever looks at the front: no request pays for a scan of the whole map.
// An entry that expires out of order (the clock was set back) is caught by the expiry check of
// its reader and dropped once it reaches the front.
template <typename V>
class ExpiringMap {
 public:
  struct Entry {
    V value;
    TimePoint expires_at;
  };

  explicit ExpiringMap(std::size_t capacity) : capacity_(capacity == 0 ? 1 : capacity) {}

  // Adds an entry under a fresh key, after dropping what has expired by `now`; then drops the
  // oldest entries while the map is over capacity. `removed(key, value)` is told of every entry
  // dropped on the way.
  template <typename OnRemoved>
  void insert(std::string key, V value, TimePoint expires_at, TimePoint now, OnRemoved&& removed) {
    purge(now, removed);
    if (auto old = take(key)) removed(key, old->value);
    order_.push_back(key);
    auto position = std::prev(order_.end());
    entries_.insert_or_assign(std::move(key), Slot{{std::move(value), expires_at}, position});
    while (entries_.size() > capacity_) drop_front(removed);
  }
  void insert(std::string key, V value, TimePoint expires_at, TimePoint now) {
    insert(std::move(key), std::move(value), expires_at, now, [](const std::string&, V&) {});
  }

  // The entry, expired or not: callers decide what an expired entry means to them.
  const Entry* find(const std::string& key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second.entry;
  }

  // Removes and returns the entry, expired or not.
  std::optional<Entry> take(const std::string& key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    Entry entry = std::move(it->second.entry);
    order_.erase(it->second.position);
    entries_.erase(it);
    return entry;
  }

  template <typename OnRemoved>
  void purge(TimePoint now, OnRemoved&& removed) {
    while (!order_.empty()) {
      auto it = entries_.find(order_.front());
      if (now < it->second.entry.expires_at) break;
      drop_front(removed);
    }
  }
  void purge(TimePoint now) {
    purge(now, [](const std::string&, V&) {});
  }

  std::size_t size() const { return entries_.size(); }
  std::size_t capacity() const { return capacity_; }

 private:
  struct Slot {
    Entry entry;
    typename std::list<std::string>::iterator position;
  };

  template <typename OnRemoved>
  void drop_front(OnRemoved& removed) {
    auto it = entries_.find(order_.front());
    removed(it->first, it->second.entry.value);
    entries_.erase(it);
    order_.pop_front();
  }

  std::size_t capacity_;
  std::list<std::string> order_;  // keys, oldest first
  std::unordered_map<std::string, Slot> entries_;
};

}  // namespace nimbrel::service
