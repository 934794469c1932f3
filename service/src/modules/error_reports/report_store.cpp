/*
 * Keeps received reports in arrival order and evicts from the front on add, so list returns copies
 * oldest first and clear resets both the deque and the running byte total, returning how many it
 * removed.
 */
#include "modules/error_reports/report_store.h"

namespace nimbrel::service::error_reports {

void ReportStore::add(json::object report, std::size_t bytes) {
  reports_.push_back({std::move(report), bytes});
  bytes_ += bytes;
  // Eviction stops at one report, so a single envelope larger than kMaxBytes is still kept alone;
  // with 500 stored, a 501st drops just the oldest.
  while (reports_.size() > kMaxReports || (bytes_ > kMaxBytes && reports_.size() > 1)) {
    bytes_ -= reports_.front().bytes;
    reports_.pop_front();
  }
}

json::array ReportStore::list() const {
  json::array out;
  out.reserve(reports_.size());
  for (const Entry& e : reports_) out.push_back(e.report);
  return out;
}

std::size_t ReportStore::clear() {
  std::size_t n = reports_.size();
  reports_.clear();
  bytes_ = 0;
  return n;
}

}  // namespace nimbrel::service::error_reports
