#pragma once

#include <string_view>

#include "modules/agent/answer_plan.h"

namespace nimbrel::service::agent {

// The stand-in agent's answer to a message, chosen by its first word ("/echo", "/ask", "/form",
// "/steps", "/fail", "/slow", "/empty", "/long"; anything else gets the demo answer), so demos and
// tests see the same answer every time. `question_id` names a question the answer asks.
AnswerPlan scripted_answer(std::string_view message_text, std::string_view question_id);

// The answer after someone answered a question: what was chosen, as a short confirmation.
// A form's answer is the JSON text of name → value.
AnswerPlan answer_to_question(std::string_view answer);

}  // namespace nimbrel::service::agent
