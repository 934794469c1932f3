/*
 * Writes fixed demo conversations into the demo data's rooms through a seed_history hook on the
 * room directory. For a room that has members and no messages yet, the hook picks a script by
 * topic. write_history inserts each Line in one transaction and then records the room's last
 * message. Entries point at earlier entries by index, so a script may only refer backwards. Ids
 * come from past_id, built from each entry's time and the room's place in a fixed topic list, with
 * collisions probed in the messages table. Messages go straight to the store, so no chat events
 * are sent.
 */
#include "modules/messages/demo_history.h"

#include <array>
#include <cstdio>
#include <span>

#include "core/database.h"

namespace nimbrel::service::messages {

namespace {

// kAgent and kNone share the value -1 but are read by different fields: kAgent only in who, kNone
// in reply_to and answers.
constexpr int kAgent = -1;
constexpr int kNone = -1;

// One message of a demo conversation. `who` is the member's place in the room (0 = who made it)
// or kAgent; `reply_to` puts a person's message in that line's reply thread; an agent line answers
// the line `answers` (in its thread, or under it when it is a room message).
struct Line {
  // Taken modulo the room's member count when written, so a script with more places than the room
  // has members reuses members.
  int who;
  // Minutes before the seeding time; later entries use smaller numbers, so time order matches
  // entry order.
  int minutes_ago;
  std::string_view text;
  // Index of an earlier entry; that entry's message becomes this one's thread root.
  int reply_to = kNone;
  // Every agent entry must set this to an earlier entry's index. written.at throws
  // std::out_of_range for kNone, which converts to a huge index, and for an entry not yet written.
  int answers = kNone;
};

// "@Nimbrel" in a person's line becomes a mention of the agent, as the message box writes it.
constexpr std::string_view kAgentMention = "@Nimbrel";

// The demo history test looks for "|---|" and "```sql" in the launch room's agent answer, and this
// text supplies both.
constexpr std::string_view kPlanComparison =
    "Here is a side-by-side of the three plans:\n\n"
    "| Plan | Price per seat / month | Seats | Storage | Support |\n"
    "|---|---|---|---|---|\n"
    "| Starter | free | up to 3 | 5 GB | Community forum |\n"
    "| Team | $12 | unlimited | 100 GB | E-mail, next business day |\n"
    "| Business | $24 | unlimited | 1 TB | Priority, within 4 hours |\n\n"
    "Trial sign-ups per plan over the last 30 days:\n\n"
    "```sql\n"
    "SELECT plan, COUNT(*) AS trials\n"
    "FROM signups\n"
    "WHERE is_trial AND started_at >= now() - interval '30 days'\n"
    "GROUP BY plan\n"
    "ORDER BY trials DESC;\n"
    "```\n\n"
    "I would lead the announcement with **Team**: it is the first plan with unlimited seats, "
    "which is what most trial teams ask about.";

// Six speakers (places 0 to 5), so the room shows at least five authors. Entries 6 to 9 reply to
// entry 5. The agent entry 16 answers entry 15, a room-level mention, and so opens a thread under
// it.
constexpr std::array kLaunch = {
    Line{0, 4325,
         "Morning all! Launch is three weeks out. The checklist is in the shared drive, "
         "please claim your sections by Thursday."},
    Line{1, 4318, "Taking pricing and the announcement post."},
    Line{2, 4310,
         "I'll do the landing page and the screenshots. Do we have final copy for the "
         "hero section yet?"},
    Line{0, 4302, "Not yet, a draft is coming on Wednesday."},
    Line{3, 4290,
         "Support docs are on me. I need a build with the new onboarding flow to write "
         "against."},
    Line{4, 4200,
         "Heads up: the billing migration has to land before we switch on the new "
         "pricing. I'm aiming for next Tuesday."},
    Line{1, 4190, "Is there a way back if the migration misbehaves?", 5},
    Line{4, 4185,
         "Yes: dual writes for a week, and a switch to read from the old tables. I'll "
         "write it up.",
         5},
    Line{0, 4170, "Please add the write-up to the checklist so we can sign it off.", 5},
    Line{4, 3000, "Done: [billing migration runbook](https://example.test/docs/billing-runbook)",
         5},
    Line{5, 2900,
         "From the Northwind side: we can share the launch post in our newsletter on "
         "day one if you send it 48 hours ahead."},
    Line{1, 2880, "That would be great, thanks Lena! It will be ready by the 14th."},
    Line{2, 1500,
         "First pass of the landing page is on staging. Feedback welcome, especially on "
         "phones."},
    Line{3, 1490, "Looks sharp. The pricing table wraps oddly below 400 px."},
    Line{2, 1485, "Good catch, fixing."},
    Line{1, 1200,
         "@Nimbrel can you compare the three plans for the announcement, and give me a "
         "query for trial sign-ups per plan?"},
    Line{kAgent, 1199, kPlanComparison, kNone, 15},
    Line{1, 1190, "Perfect, that's exactly what I needed."},
    Line{0, 140, "Reminder: launch review tomorrow at 10:00. Bring your open risks."},
    Line{4, 95, "Billing migration is done \u2705 dual writes are on."},
    Line{3, 30, "The docs draft is ready for review: 14 articles, 3 still need screenshots."},
};

// Both agent entries answer room-level questions (entries 0 and 2), so each answer opens a thread
// under its own question.
constexpr std::array kPartnership = {
    Line{0, 2600, "Summarise what Northwind offers us in the partnership draft."},
    Line{kAgent, 2599,
         "The draft gives Harbor Labs three things:\n\n"
         "1. **Co-marketing**: a joint launch post and one newsletter feature per quarter.\n"
         "2. **Referral share**: 15 % of the first year's revenue from referred teams.\n"
         "3. **Early access** to Northwind's studio templates, six weeks before release.\n\n"
         "In return we list Northwind as a design partner and review their integration twice "
         "a year.",
         kNone, 0},
    Line{1, 2500,
         "Can we ask for the referral share to start with the trial, not the first "
         "invoice?"},
    Line{kAgent, 2499,
         "You can: clause 4.2 ties the share to *paid* seats only. A line such as \"referrals "
         "count from the start of the trial when it converts within 60 days\" keeps their "
         "concern (unpaid trials) and covers yours.",
         kNone, 2},
};

// Person-only scripts like this and the next three have no replies and no agent, only room
// messages from places 0 to 2.
constexpr std::array kCatchUp = {
    Line{1, 3900, "Do you have ten minutes today to go over the pricing page?"},
    Line{0, 3880, "Sure, after lunch? 13:30 works."},
    Line{1, 3875, "13:30 it is."},
    Line{0, 600, "Thanks for today, the new tiers read much better."},
};

constexpr std::array kOneOnOne = {
    Line{0, 5000, "How are the support docs going?"},
    Line{1, 4900, "Slowly, the onboarding flow keeps changing. Can I get the build from Friday?"},
    Line{0, 4890, "Yes, I'll ask Mateo to pin it for you."},
};

constexpr std::array kDesignReview = {
    Line{0, 2000, "New landing page mock-ups are in the design file, pages 3 to 5."},
    Line{1, 1950,
         "I like the calmer hero. Can the screenshot show the thread view instead of "
         "settings?"},
    Line{2, 1940, "+1, and the plan cards could use the same corner radius as the app."},
    Line{0, 1900, "Both done, have another look."},
};

constexpr std::array kStudioSync = {
    Line{0, 3100, "The studio templates are ready for your early-access group."},
    Line{1, 3050, "Wonderful. Could you send the list of templates with one screenshot each?"},
    Line{0, 3000, "On its way by Friday."},
};

// A private thread: a question and the agent's answer.
struct Pair {
  // Turned into a two-entry script by pair_lines.
  std::string_view topic;
  std::string_view question;
  std::string_view answer;
};

// Every topic here also appears in room_ordinal's list, which keeps the ids and times of these
// rooms apart.
constexpr std::array kPairs = {
    Pair{"research-notes", "What are the main findings from last week's interviews?",
         "Three themes came up in most of the eight interviews:\n\n"
         "- **Search** is the first thing people try, and it misses older threads.\n"
         "- **Notifications** are too many in busy channels.\n"
         "- People want to **pin** decisions in a thread."},
    Pair{"hiring-plan", "Draft a hiring plan for two engineers this quarter.",
         "## Hiring plan\n\n"
         "| Role | Opens | Interview loop | Start |\n"
         "|---|---|---|---|\n"
         "| Backend engineer | week 1 | screen, pairing, system design | week 9 |\n"
         "| Desktop engineer | week 3 | screen, pairing, product review | week 11 |\n\n"
         "Budget one recruiter day per week and two interviewers per loop."},
    Pair{"resume-review", "Can you tighten the summary on my resume?",
         "Here is a shorter version:\n\n"
         "> Product designer with seven years in collaboration tools. I turn research into "
         "simple flows and ship them with engineering, from the first sketch to the release."},
    Pair{"trip-planning", "Plan a two-day trip to Lisbon for the team offsite.",
         "**Day 1**: arrive by noon, lunch in Alfama, workshop in the afternoon, dinner in "
         "Bairro Alto.\n\n**Day 2**: planning session in the morning, tram 28 and Bel\u00e9m in "
         "the afternoon, flights from 19:00."},
    Pair{"budget-questions", "How much do we spend on tools per person each month?",
         "About **$86** per person: $42 for design and docs, $28 for engineering tools and $16 "
         "for everything else, for 23 people."},
    Pair{"partner-brief", "Write a one-paragraph brief about Harbor Labs for our team.",
         "Harbor Labs makes a team workspace for chat, threads and an assistant. They are "
         "launching new plans this month and want us as a design partner: a joint launch post, "
         "early access to our templates, and a referral share."},
    Pair{"studio-roadmap", "List the roadmap items for the next quarter.",
         "1. Template gallery, with previews\n2. Shared brand kits\n3. Comments on exports\n"
         "4. Faster rendering for large boards"},
    Pair{"onboarding", "What should a new teammate read in their first week?",
         "- The team handbook (one hour)\n- The product tour in the app\n- The last two launch "
         "retrospectives\n- The support docs for the top five questions"},
    Pair{"moodboard", "Suggest three directions for the launch moodboard.",
         "1. **Harbor at dawn**: soft blues, wide space, calm type.\n2. **Workshop**: warm "
         "paper tones, hand-drawn marks.\n3. **Signal**: high contrast, one bright accent."},
    Pair{"color-palette", "Give me a palette for the launch page with hex codes.",
         "| Use | Colour |\n|---|---|\n| Background | `#F7F9FC` |\n| Text | `#1B2430` |\n"
         "| Accent | `#2F6FED` |\n| Success | `#1F9D6B` |"},
};

// The ids of the demo history: in the past, so every message sent afterwards sorts after them,
// and made here rather than by the id generator, which never goes back in time. The sequence
// part keeps rooms whose lines share a minute apart.
std::string past_id(Database& db, TimePoint at, int room_ordinal, int line) {
  // Whole milliseconds since the epoch of the entry's time.
  long long ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
  // Example: launch-planning has ordinal 0, so its entry 3 starts at 500003; research-notes,
  // ordinal 6, entry 1 starts at 506001. The largest ordinal is 16, so the starting value stays
  // within six digits.
  long long seq = 500'000 + room_ordinal * 1'000 + line;
  for (;; ++seq) {
    char buf[48];
    // Thirteen zero-padded digits of milliseconds, then six of sequence, for a fixed 19-character
    // width. Comparing ids as strings therefore orders them by time and then by sequence.
    std::snprintf(buf, sizeof buf, "%013lld%06lld", ms, seq);
    // Each probe is one query; a taken id bumps the sequence until a free one is found.
    Statement taken(db, "SELECT 1 FROM messages WHERE id = ?");
    taken.bind(1, std::string(buf));
    if (!taken.step()) return buf;
  }
}

// Every topic outside the list gets 16, one past the last position.
int room_ordinal(std::string_view topic) {
  // A stable small number per room: its topic's position in a fixed list.
  static constexpr std::array kTopics = {
      "launch-planning", "partnership",   "catch-up",         "one-on-one",
      "design-review",   "studio-sync",   "research-notes",   "hiring-plan",
      "resume-review",   "trip-planning", "budget-questions", "partner-brief",
      "studio-roadmap",  "onboarding",    "moodboard",        "color-palette"};
  for (std::size_t i = 0; i < kTopics.size(); ++i) {
    if (topic == kTopics[i]) return static_cast<int>(i);
  }
  return static_cast<int>(kTopics.size());
}

std::string with_mentions(std::string_view text) {
  std::string out(text);
  // The markup holds no "@Nimbrel", and the next search starts past the inserted markup, so a
  // replacement is never revisited. Example: "@Nimbrel can you" becomes "{@}[Nimbrel](" followed
  // by the agent id, then ") can you".
  const std::string markup = "{@}[Nimbrel](" + std::string(kAgentUserId) + ")";
  for (auto at = out.find(kAgentMention); at != std::string::npos;
       at = out.find(kAgentMention, at + markup.size())) {
    out.replace(at, kAgentMention.size(), markup);
  }
  return out;
}

void write_history(Conversation& c, const rooms::SeededRoom& room, std::span<const Line> lines) {
  MessageStore& store = c.store();
  Database& db = c.services().db;
  // One time for the whole script, so the minute gaps between entries come out exact.
  const TimePoint now = c.services().clock.now();
  const int ordinal = room_ordinal(room.topic);
  std::vector<Message> written;
  // The id probes, the inserts and the last-message record all run inside this transaction and
  // commit together at the end.
  Transaction tx(db);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    Message m;
    const TimePoint at = now - std::chrono::minutes(line.minutes_ago);
    // The entry's index is the line part of the sequence, which keeps entries of the same room and
    // minute apart.
    m.id = past_id(db, at, ordinal, static_cast<int>(i));
    m.room_id = room.room_id;
    m.created_at = iso8601(at);
    if (line.who == kAgent) {
      const Message& asked = written.at(static_cast<std::size_t>(line.answers));
      m.role = std::string(kRoleAssistant);
      m.triggering_message_id = asked.id;
      // The answer joins the question's thread when the question is a reply. Otherwise it opens a
      // thread under the question itself, so thread_root_id equals triggering_message_id for a
      // room-level question.
      m.thread_root_id = asked.thread_root_id.value_or(asked.id);
      // Agent text is stored as written, with no mention markup and no user_id.
      m.content = json::array{json::object{{"type", "text"}, {"text", line.text}}};
    } else {
      m.role = std::string(kRoleUser);
      // Taken modulo the member count; the hook skips rooms without members, so this never divides
      // by zero.
      m.user_id = room.member_ids.at(static_cast<std::size_t>(line.who) % room.member_ids.size());
      m.content = json::array{json::object{{"type", "text"}, {"text", with_mentions(line.text)}}};
      // The thread root is the replied-to entry's own id, not that entry's root.
      if (line.reply_to != kNone) m.thread_root_id = written.at(line.reply_to).id;
    }
    // The preview comes from the root's content among entries already written; a root not found
    // there gives none.
    if (m.thread_root_id) {
      for (const auto& earlier : written) {
        if (earlier.id == *m.thread_root_id) m.thread_root_preview = preview_of(earlier.content);
      }
    }
    // Inserted straight into the store rather than through Conversation::post: no generator ids,
    // no events and no announcement.
    store.insert(m);
    written.push_back(std::move(m));
  }
  // The room's last message comes from the final entry only, with the same sender form as
  // Conversation::post.
  if (!written.empty()) {
    const Message& last = written.back();
    const std::string sender = last.role == kRoleAssistant ? "bot:" + std::string(kAgentUserId)
                                                           : "user:" + last.user_id.value_or("");
    c.rooms().store().record_last_message(room.room_id, last.id, preview_of(last.content), sender,
                                          last.created_at);
  }
  tx.commit();
}

std::vector<Line> pair_lines(const Pair& pair) {
  // Spaces pair rooms 37 minutes apart by ordinal: research-notes (6) asks 1122 minutes ago and is
  // answered at 1121. The answer points at entry 0, the question.
  return {Line{0, 900 + 37 * room_ordinal(pair.topic), pair.question},
          Line{kAgent, 899 + 37 * room_ordinal(pair.topic), pair.answer, kNone, 0}};
}

// One message is enough: a non-empty page means the room already has history and is left alone.
bool has_history(MessageStore& store, const std::string& room_id) {
  HistoryScope scope{room_id, std::nullopt, false, true};
  return !store.page(scope, Direction::before, std::nullopt, 1).messages.empty();
}

}  // namespace

void register_demo_history(Conversation& conversation) {
  // The hook keeps a reference to the Conversation, which must outlive the room directory's hooks.
  conversation.rooms().hooks.seed_history.push_back([&conversation](const rooms::SeededRoom& room) {
    // Rooms without members are skipped, which also keeps the modulo in write_history away from
    // zero.
    if (room.member_ids.empty() || has_history(conversation.store(), room.room_id)) return;
    const std::string& t = room.topic;
    if (t == "launch-planning") return write_history(conversation, room, kLaunch);
    if (t == "partnership") return write_history(conversation, room, kPartnership);
    if (t == "catch-up") return write_history(conversation, room, kCatchUp);
    if (t == "one-on-one") return write_history(conversation, room, kOneOnOne);
    if (t == "design-review") return write_history(conversation, room, kDesignReview);
    if (t == "studio-sync") return write_history(conversation, room, kStudioSync);
    // pair_lines returns a temporary vector that lives until write_history returns; a topic that
    // matches nothing writes nothing.
    for (const Pair& pair : kPairs) {
      if (t == pair.topic) return write_history(conversation, room, pair_lines(pair));
    }
  });
}

}  // namespace nimbrel::service::messages
