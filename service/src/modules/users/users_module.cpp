#include "modules/users/users_module.h"

#include "core/request_context.h"

namespace nimbrel::service::users {

void register_routes(Router& router, Services& services) {
  // Creates the account on first sign-in and returns it on every sign-in. The body is empty by
  // contract: everything comes from the verified token.
  router.put("/api/users", [&services](RequestContext& ctx) {
    const Principal& p = ctx.require_principal();
    auto existing = services.users.find_by_sub(p.sub);
    if (existing && existing->deleted()) {
      throw HttpError(http::status::forbidden, "ACCOUNT_DELETED", "This account has been deleted");
    }
    // The token carries the picture as the client saw it: ours are kept as paths.
    Principal from_token = p;
    from_token.picture = services.settings.stored_url(p.picture);
    UserRecord user = services.users.upsert(from_token);
    json::object body;
    body["success"] = true;
    body["user"] = user.to_json(services.settings);
    return json_ok(body);
  });

  router.post("/api/users/restore", [&services](RequestContext& ctx) {
    const Principal& p = ctx.require_principal();
    auto user = services.users.find_by_sub(p.sub);
    if (!user) throw not_found("User not found", "USER_NOT_FOUND");
    if (user->deleted()) services.users.set_deleted(user->id, false);
    json::object body;
    body["success"] = true;
    body["user"] = services.users.find_by_id(user->id)->to_json(services.settings);
    return json_ok(body);
  });

  // Marks the account deleted (restorable); only the account itself may do it. "me" names the
  // caller.
  router.del("/api/users/{user_id}", [&services](RequestContext& ctx) {
    UserRecord user = ctx.require_user();
    const std::string& target = ctx.param("user_id");
    if (target != "me" && target != user.id) {
      throw forbidden("You can only delete your own account");
    }
    services.users.set_deleted(user.id, true);
    json::object body;
    body["success"] = true;
    return json_ok(body);
  });
}

}  // namespace nimbrel::service::users
