#include "modules/notifications/room_events.h"

#include "modules/notifications/notification_store.h"
#include "modules/rooms/room_directory.h"

namespace nimbrel::service::notifications {

namespace {

std::string_view list_event(const rooms::Room& room) {
  switch (room.kind) {
    case rooms::RoomKind::direct_message:
      return "dms_changed";
    case rooms::RoomKind::live:
      return "live_channels_changed";
    default:
      return "channel_layout_changed";
  }
}

void tell(Services& services, const rooms::Room& room, const std::vector<std::string>& users) {
  json::object data{{"workspace_id", room.workspace_id}};
  for (const auto& user : users) services.publish_user_event(user, list_event(room), data);
}

// Who hears that `user` joined or left: that person, and for threads and DMs everyone in the room,
// whose entries follow its membership too: a thread is private until a second member joins and
// external once an outsider does, and a DM is titled by the others' names. A channel's entry does
// not change with its members, so its other members are not told.
std::vector<std::string> concerned(rooms::RoomDirectory& rooms, const rooms::Room& room,
                                   const std::string& user) {
  std::vector<std::string> out{user};
  if (room.kind != rooms::RoomKind::thread && !room.is_dm()) return out;
  for (auto& id : rooms.store().member_ids(room.id)) {
    if (id != user) out.push_back(std::move(id));
  }
  return out;
}

}  // namespace

void announce_room_writes(Services& services) {
  rooms::RoomDirectory& rooms = rooms::directory(services);
  auto& hooks = rooms.hooks;
  hooks.room_created.push_back([&services, &rooms](const rooms::Room& room, const std::string&,
                                                   const std::string&) {
    tell(services, room, rooms.store().member_ids(room.id));
  });
  hooks.room_changed.push_back([&services, &rooms](const rooms::Room& room) {
    tell(services, room, rooms.store().member_ids(room.id));
  });
  hooks.room_removed.push_back(
      [&services](const rooms::Room& room, const std::vector<std::string>& member_ids) {
        tell(services, room, member_ids);
      });
  hooks.member_removed.push_back(
      [&services, &rooms](const rooms::Room& room, const std::string& user) {
        tell(services, room, concerned(rooms, room, user));
      });
  hooks.member_added.push_back([&services, &rooms](const rooms::Room& room,
                                                   const std::string& user) {
    tell(services, room, concerned(rooms, room, user));
    auto member = rooms.store().member(room.id, user);
    if (!member || !member->invited_by || *member->invited_by == user || room.is_dm()) return;
    auto adder = services.users.find_by_id(*member->invited_by);
    NotificationDraft d;
    d.user_id = user;
    d.type = kAddedToChannel;
    d.workspace_id = room.workspace_id;
    d.entity_id = room.id;
    d.entity_type = "channel";
    d.actor_id = "user:" + *member->invited_by;
    d.meta = json::object{{"adder_name", adder ? adder->name : ""},
                          {"adder_id", *member->invited_by},
                          {"channel_name", room.name}};
    services.notify(std::move(d));
  });
}

}  // namespace nimbrel::service::notifications
