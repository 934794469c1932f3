#include "modules/seed/demo_seed.h"

#include <array>
#include <map>
#include <vector>

#include "auth/subject.h"
#include "core/services.h"
#include "modules/workspaces/roles.h"
#include "modules/workspaces/workspace_store.h"

namespace nimbrel::service::seed {

namespace {

namespace ws = workspaces;

struct Person {
  std::string_view key;
  std::string_view name;
  std::string_view local_part;
  std::string_view domain;  // empty: the internal e-mail domain from the settings
};

constexpr std::array kPeople = {
    Person{"avery", "Avery Quinn", "avery", "example.test"},
    Person{"jordan", "Jordan Ellis", "jordan", ""},
    Person{"priya", "Priya Raman", "priya", "example.test"},
    Person{"mateo", "Mateo Silva", "mateo", "example.test"},
    Person{"lena", "Lena Novak", "lena", "northwind.test"},
    Person{"sam", "Sam Okafor", "sam", "example.test"},
};

struct Seat {
  std::string_view person;
  std::string_view role;
  std::string_view visibility;
  bool blocked;
};

struct SeedWorkspace {
  std::string_view id;
  std::string_view name;
  std::string_view auto_admission_domain;  // empty: off
  std::vector<Seat> seats;                 // the first one owns the workspace
};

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

}  // namespace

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
    ids[p.key] = user->id;
  }

  for (const SeedWorkspace& w : kWorkspaces) {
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
      store.set_domain_settings(w.id, domain, true, domain);
    }
  }
  tx.commit();
}

}  // namespace nimbrel::service::seed
