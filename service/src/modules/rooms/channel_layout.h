#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/net.h"
#include "modules/rooms/room_directory.h"

namespace nimbrel::service::rooms {

// The personal layout of one user's rooms in one workspace: the system sections (created on
// first use), the rooms filed under them, and the user's Starred/Archives preference per room.
// A room sits in exactly one section: the preference when there is one, otherwise its natural
// section (channels, dms, private/shared/external threads...). Owns "layout_sections" and
// "layout_preferences". Used from the I/O thread only.
class ChannelLayouts {
 public:
  explicit ChannelLayouts(RoomDirectory& rooms);

  // The section keys in the order the layout lists them.
  static const std::vector<std::string_view>& section_keys();

  json::object layout(std::string_view user_id, const workspaces::Workspace& workspace);

  struct SectionChange {
    std::optional<std::string> name;
    std::optional<int64_t> display_order;
    std::optional<bool> is_collapsed;
    std::optional<std::vector<std::string>> room_order;
  };
  // False when the section is not this user's in this workspace.
  bool update_section(std::string_view user_id, std::string_view workspace_id,
                      std::string_view section_id, const SectionChange& change);

  // "starred", "archives", or nullopt to take the room out of both.
  void set_preference(std::string_view user_id, std::string_view room_id,
                      const std::optional<std::string>& section);

  enum class ListKind { threads, dms };
  // One page of the thread or DM list, newest change first. `cursor` is what an earlier page
  // answered as next_cursor; 400 INVALID_CURSOR when it cannot be read.
  json::object page(ListKind kind, std::string_view user_id, std::string_view workspace_id,
                    std::string_view filter, const std::optional<std::string>& cursor,
                    std::size_t limit);

  // Test switch: while on, list pages are answered from the first answer given to the same
  // user for the same request until a request carries X-Force-Refresh "1".
  struct Snapshots {
    bool enabled = false;
    std::map<std::string, json::object, std::less<>> answers;
  } snapshots;

 private:
  struct Filed {
    json::object record;
    std::string natural;  // the room's own section
    std::string section;  // where it is filed for this user
  };
  std::map<std::string, std::string, std::less<>> preferences(std::string_view user_id,
                                                              std::string_view workspace_id);
  void ensure_sections(std::string_view user_id, std::string_view workspace_id);
  // Nullopt for rooms the lists never show: live rooms, and a landing room before its first
  // message. `facts`, when given, are the user's (see RoomStore::facts_of).
  std::optional<Filed> file(const Room& room, std::string_view user_id,
                            const std::map<std::string, std::string, std::less<>>& prefs,
                            const RoomFacts* facts = nullptr);

  RoomDirectory& rooms_;
};

}  // namespace nimbrel::service::rooms
