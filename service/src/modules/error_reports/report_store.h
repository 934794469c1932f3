#pragma once

#include <cstddef>
#include <deque>

#include "core/net.h"

namespace nimbrel::service::error_reports {

// The envelopes received since start (or the last clear), oldest first. Bounded by count and by
// bytes so a chatty client cannot grow the service without limit: the oldest go first.
class ReportStore {
 public:
  static constexpr std::size_t kMaxReports = 500;
  static constexpr std::size_t kMaxBytes = 32 * 1024 * 1024;

  // `bytes` is the size of the envelope as received, the measure of what it holds.
  void add(json::object report, std::size_t bytes);
  json::array list() const;
  std::size_t clear();
  std::size_t size() const { return reports_.size(); }

 private:
  struct Entry {
    json::object report;
    std::size_t bytes;
  };
  std::deque<Entry> reports_;
  std::size_t bytes_ = 0;
};

}  // namespace nimbrel::service::error_reports
