/*
 * Builds the demo data set from constant tables of people, workspaces with seats, and rooms with
 * member lists. seed_demo creates missing users by e-mail and records each person key's user id in
 * a map. It then creates missing workspaces with their seats in one transaction, and afterwards
 * seed_rooms creates missing rooms in a second transaction. Every key used in a seat or a room's
 * members must appear in kPeople, because lookups use ids.at, which throws on an unknown key.
 * After the rooms exist, the rooms' seed_history hooks run once for each table room that is
 * present, on every call.
 */
#include "modules/seed/demo_seed.h"

#include <array>
#include <map>
#include <vector>

#include "auth/subject.h"
#include "core/services.h"
#include "modules/rooms/room_directory.h"
#include "modules/rooms/room_roles.h"
#include "modules/workspaces/roles.h"
#include "modules/workspaces/workspace_store.h"

namespace nimbrel::service::seed {

namespace {

namespace ws = workspaces;

// The key also names the avatar file ("/static/avatars/<key>.png") and is how the seat and room
// tables refer to the person.
struct Person {
  std::string_view key;
  std::string_view name;
  std::string_view local_part;
  std::string_view domain;  // empty: the internal e-mail domain from the settings
};

// Six people; only the "jordan" entry takes its domain from the settings.
constexpr std::array kPeople = {
    Person{"avery", "Avery Quinn", "avery", "example.test"},
    Person{"jordan", "Jordan Ellis", "jordan", ""},
    Person{"priya", "Priya Raman", "priya", "example.test"},
    Person{"mateo", "Mateo Silva", "mateo", "example.test"},
    Person{"lena", "Lena Novak", "lena", "northwind.test"},
    Person{"sam", "Sam Okafor", "sam", "example.test"},
};

// A non-owner seat gets role, visibility and active status through put_member; blocked is applied
// with a separate call afterwards.
struct Seat {
  std::string_view person;
  std::string_view role;
  std::string_view visibility;
  bool blocked;
};

// A non-empty auto_admission_domain lets people signing in on that domain join the workspace.
struct SeedWorkspace {
  std::string_view id;
  std::string_view name;
  std::string_view auto_admission_domain;  // empty: off
  std::vector<Seat> seats;                 // the first one owns the workspace
};

// The first seat is passed to create_workspace as owner and skipped in the seat loop, so its role
// and visibility fields are not read.
const std::vector<SeedWorkspace> kWorkspaces = {
    SeedWorkspace{kHarborLabsId,
                  "Harbor Labs",
                  "example.test",
                  {Seat{"avery", ws::kOwner, ws::kPublic, false},
                   Seat{"priya", ws::kAdmin, ws::kPublic, false},
                   Seat{"mateo", ws::kMember, ws::kPublic, false},
                   Seat{"jordan", ws::kMember, ws::kPublic, false},
                   Seat{"sam", ws::kMember, ws::kPublic, true},
                   Seat{"lena", ws::kExternalGuest, ws::kScoped, false}}},
    SeedWorkspace{kNorthwindId,
                  "Northwind Studio",
                  "",
                  {Seat{"lena", ws::kOwner, ws::kPublic, false},
                   Seat{"avery", ws::kAdmin, ws::kPublic, false},
                   Seat{"jordan", ws::kMember, ws::kPublic, false},
                   Seat{"mateo", ws::kGuest, ws::kScoped, false}}},
};

// A room of the data set. Members are person keys; the first one owns the room.
struct SeedRoom {
  // Fixed ids let a later run recognise the room with exists() and skip it.
  std::string_view id;
  std::string_view workspace;
  rooms::RoomKind kind;
  // For direct messages, the name is built from the people's names by dm_room_name.
  std::string_view name;  // empty for direct messages: made from the people's names
  std::string_view topic;
  // Pairs of person key and room role. The first pair's role is not read: that person becomes
  // created_by, and only the rest go into NewRoom.members.
  std::vector<std::pair<std::string_view, std::string_view>> members;
};

// Short local aliases for the room roles so the kRooms table stays readable; the workspace table
// uses the ws:: names instead.
constexpr std::string_view kOwner = rooms::kRoomOwner;
constexpr std::string_view kAdmin = rooms::kRoomAdmin;
constexpr std::string_view kMember = rooms::kRoomMember;
constexpr std::string_view kGuest = rooms::kRoomGuest;

// Sixteen rooms: ten private threads, one channel, one shared thread and four direct messages.
const std::vector<SeedRoom> kRooms = {
    // A private agent thread for each person in each workspace they belong to.
    {"7a1e0c55-9b2d-4c6e-8f10-000000000001",
     kHarborLabsId,
     rooms::RoomKind::thread,
     "Q3 research notes",
     "research-notes",
     {{"avery", kOwner}}},
    {"7a1e0c55-9b2d-4c6e-8f10-000000000002",
     kHarborLabsId,
     rooms::RoomKind::thread,
     "Hiring plan drafts",
     "hiring-plan",
     {{"priya", kOwner}}},
    {"7a1e0c55-9b2d-4c6e-8f10-000000000003",
     kHarborLabsId,
     rooms::RoomKind::thread,
     "Resume review",
     "resume-review",
     {{"mateo", kOwner}}},
    {"7a1e0c55-9b2d-4c6e-8f10-000000000004",
     kHarborLabsId,
     rooms::RoomKind::thread,
     "Conference trip planning",
     "trip-planning",
     {{"jordan", kOwner}}},
    {"7a1e0c55-9b2d-4c6e-8f10-000000000005",
     kHarborLabsId,
     rooms::RoomKind::thread,
     "Budget questions",
     "budget-questions",
     {{"sam", kOwner}}},
    {"7a1e0c55-9b2d-4c6e-8f10-000000000006",
     kHarborLabsId,
     rooms::RoomKind::thread,
     "Partner brief",
     "partner-brief",
     {{"lena", kOwner}}},
    {"7a1e0c55-9b2d-4c6e-8f10-000000000007",
     kNorthwindId,
     rooms::RoomKind::thread,
     "Studio roadmap",
     "studio-roadmap",
     {{"lena", kOwner}}},
    {"7a1e0c55-9b2d-4c6e-8f10-000000000008",
     kNorthwindId,
     rooms::RoomKind::thread,
     "Northwind onboarding",
     "onboarding",
     {{"avery", kOwner}}},
    {"7a1e0c55-9b2d-4c6e-8f10-000000000009",
     kNorthwindId,
     rooms::RoomKind::thread,
     "Moodboard ideas",
     "moodboard",
     {{"jordan", kOwner}}},
    {"7a1e0c55-9b2d-4c6e-8f10-000000000010",
     kNorthwindId,
     rooms::RoomKind::thread,
     "Color palette help",
     "color-palette",
     {{"mateo", kOwner}}},
    // Everybody at Harbor Labs, the guest from Northwind included.
    {kProductLaunchRoomId,
     kHarborLabsId,
     rooms::RoomKind::channel,
     "product-launch",
     "launch-planning",
     {{"avery", kOwner},
      {"priya", kAdmin},
      {"mateo", kMember},
      {"jordan", kMember},
      {"sam", kMember},
      {"lena", kGuest}}},
    {kPartnershipThreadId,
     kHarborLabsId,
     rooms::RoomKind::thread,
     "Northwind partnership",
     "partnership",
     {{"avery", kOwner}, {"priya", kMember}, {"lena", kGuest}}},
    {"7a1e0c55-9b2d-4c6e-8f10-000000000201",
     kHarborLabsId,
     rooms::RoomKind::direct_message,
     "",
     "catch-up",
     {{"avery", kOwner}, {"priya", kMember}}},
    {"7a1e0c55-9b2d-4c6e-8f10-000000000202",
     kHarborLabsId,
     rooms::RoomKind::direct_message,
     "",
     "one-on-one",
     {{"avery", kOwner}, {"jordan", kMember}}},
    {"7a1e0c55-9b2d-4c6e-8f10-000000000203",
     kHarborLabsId,
     rooms::RoomKind::direct_message,
     "",
     "design-review",
     {{"mateo", kOwner}, {"avery", kMember}, {"priya", kMember}}},
    {"7a1e0c55-9b2d-4c6e-8f10-000000000204",
     kNorthwindId,
     rooms::RoomKind::direct_message,
     "",
     "studio-sync",
     {{"lena", kOwner}, {"avery", kMember}}},
};

// There are two passes. The first creates missing rooms inside one transaction. The second runs
// after the commit and calls the history hooks for every table room found by id, including rooms
// made on earlier starts.
void seed_rooms(Services& services, const std::map<std::string_view, std::string>& ids) {
  rooms::RoomDirectory& directory = rooms::directory(services);
  rooms::RoomStore& store = directory.store();
  Transaction tx(services.db);
  for (const SeedRoom& r : kRooms) {
    // An existing id is skipped entirely, so members are not added again.
    if (store.exists(r.id)) continue;
    rooms::NewRoom room;
    room.id = std::string(r.id);
    room.workspace_id = r.workspace;
    room.kind = r.kind;
    room.name = r.name;
    // The first listed member is the creator; the loop starts at 1 so that person is not listed
    // twice.
    room.created_by = ids.at(r.members.front().first);
    for (std::size_t i = 1; i < r.members.size(); ++i) {
      room.members.emplace_back(ids.at(r.members[i].first), r.members[i].second);
    }
    // Direct messages are identified per workspace by a canonical name built from all member ids,
    // creator included.
    if (r.kind == rooms::RoomKind::direct_message) {
      std::vector<std::string> people;
      std::vector<std::string> names;
      for (const auto& [person, role] : r.members) {
        people.push_back(ids.at(person));
        // The user lookup is dereferenced without a check; every id in the map comes from a user
        // found or created in seed_demo.
        names.push_back(services.users.find_by_id(ids.at(person))->name);
      }
      std::string canonical = rooms::dm_canonical_name(people);
      // Somebody may have started the same conversation already.
      if (store.find_dm(r.workspace, canonical)) continue;
      room.canonical_name = canonical;
      room.name = rooms::dm_room_name(names);
    }
    store.create(room);
  }
  tx.commit();

  for (const SeedRoom& r : kRooms) {
    if (!store.find(r.id)) continue;
    rooms::SeededRoom seeded{std::string(r.id), std::string(r.topic), store.member_ids(r.id)};
    // Runs once per room per call, even when nothing new was created.
    directory.run_hooks(directory.hooks.seed_history, seeded);
  }
}

}  // namespace

// Both the people map and the workspaces must exist before rooms are seeded, which is why
// seed_rooms runs after this transaction commits.
void seed_demo(Services& services) {
  ws::WorkspaceStore store(services.db, services.clock);
  Transaction tx(services.db);

  std::map<std::string_view, std::string> ids;
  for (const Person& p : kPeople) {
    std::string domain =
        p.domain.empty() ? services.settings.internal_email_domain : std::string(p.domain);
    std::string email = std::string(p.local_part) + "@" + domain;
    auto user = services.users.find_by_email(email);
    if (!user) {
      // The same account a sign-in with this address reaches.
      user = services.users.create(subject_for_email(email), email, p.name,
                                   "/static/avatars/" + std::string(p.key) + ".png");
    }
    // Existing users are reused as found; their name and picture are not updated.
    ids[p.key] = user->id;
  }

  for (const SeedWorkspace& w : kWorkspaces) {
    // A workspace that already exists is skipped with all its seats, so changes made to its
    // membership since the first run are kept.
    if (store.find_workspace(w.id)) continue;
    const Seat& owner = w.seats[0];
    store.create_workspace(w.name, ws::kTeam, ids.at(owner.person), std::string(w.id));
    for (std::size_t i = 1; i < w.seats.size(); ++i) {
      const Seat& s = w.seats[i];
      store.put_member(w.id, ids.at(s.person), s.role, s.visibility, ws::kActive);
      if (s.blocked) store.set_blocked(w.id, ids.at(s.person), true);
    }
    if (!w.auto_admission_domain.empty()) {
      std::string domain(w.auto_admission_domain);
      // Enables auto-admission for the domain; the domain is passed in two argument positions.
      store.set_domain_settings(w.id, domain, true, domain);
    }
  }
  tx.commit();
  seed_rooms(services, ids);
}

}  // namespace nimbrel::service::seed
