#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "auth/principal.h"
#include "core/clock.h"
#include "core/database.h"
#include "core/net.h"
#include "core/settings.h"

namespace nimbrel::service {

struct UserRecord {
  std::string id;  // UUID
  std::string sub;
  std::string email;
  std::string name;
  std::string picture;
  std::string handle;
  std::optional<std::string> handle_changed_at;
  std::optional<std::string> location_str;
  std::string created_at;
  std::optional<std::string> deleted_at;

  bool deleted() const { return deleted_at.has_value(); }
  // The wire form of a service user (never includes the identity provider's subject); a picture
  // this server hosts is given as a full address under its public base URL.
  json::object to_json(const Settings& settings) const;
};

// The service's own user accounts, keyed by the identity provider's subject. Owns the "users"
// table; other modules may read it and refer to users.id.
class UserStore {
 public:
  UserStore(Database& db, const Clock& clock);

  std::optional<UserRecord> find_by_sub(std::string_view sub);
  std::optional<UserRecord> find_by_id(std::string_view id);
  std::optional<UserRecord> find_by_email(std::string_view email);
  // Creates the user on first sign-in; afterwards refreshes e-mail, name and picture from the
  // token. A deleted user stays deleted.
  UserRecord upsert(const Principal& principal);
  // Creates a user that has not signed in yet (seed data, invitations by e-mail).
  UserRecord create(std::string_view sub, std::string_view email, std::string_view name,
                    std::string_view picture);
  void set_deleted(std::string_view id, bool deleted);

 private:
  std::string unique_handle(std::string_view email);
  Database& db_;
  const Clock& clock_;
};

std::string lowercase(std::string_view text);

}  // namespace nimbrel::service
