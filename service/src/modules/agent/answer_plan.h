#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/net.h"

namespace nimbrel::service::agent {

// How fast an answer goes out, relative to the configured pace.
enum class Tempo { normal, slow };

// One answer the agent will stream: its parts in the streamed form (content, msg_type, code,
// outcome, name, todos, options, ...), cut into `chunks` growing frames.
struct AnswerPlan {
  std::vector<json::object> entries;
  std::size_t chunks = 1;
  Tempo tempo = Tempo::normal;
  // When set, streaming stops half way with this error text and nothing is stored.
  std::optional<std::string> failure;
  std::optional<json::object> grounding_metadata;
};

// The streamed parts after `frame` of `frames` frames (1-based): every part up to the frame's
// share of the answer, the last one cut short and marked incomplete. Never empty for a non-empty
// plan.
json::array frame_parts(const AnswerPlan& plan, std::size_t frame, std::size_t frames);
// The plain text of the text parts in a frame (the chunk's "content").
std::string frame_text(const json::array& parts);
// The stored content parts of the whole answer.
json::array content_parts(const AnswerPlan& plan);
// The whole answer's plain text ("full_response").
std::string full_text(const AnswerPlan& plan);

}  // namespace nimbrel::service::agent
