/*
 * Registers the HTTP handlers for a signed-in user's own workspaces: listing, switching, renaming,
 * domain settings, domain info, leaving and onboarding. Each handler resolves the user from the
 * request and checks membership or admin rights through require_member or require_admin. It then
 * reads or writes through the shared WorkspaceStore. Writes that span several rows run inside one
 * Transaction on services.db, so a thrown error rolls all of them back.
 */
#include "core/ids.h"
#include "core/request_context.h"
#include "modules/workspaces/access.h"
#include "modules/workspaces/roles.h"
#include "modules/workspaces/routes.h"

namespace nimbrel::service::workspaces {

namespace {

constexpr std::size_t kMaxNameLength = 255;

std::string trim(std::string_view text) {
  auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::size_t code_points(std::string_view text) {
  std::size_t n = 0;
  // Counts UTF-8 code points by skipping continuation bytes (10xxxxxx). A two-byte "é" counts
  // once, so the 255 limit is in characters, not bytes.
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// A workspace is bound only to a domain its admin has proven to own by signing in with it.
std::string checked_domain(const Actor& actor, std::string_view text) {
  std::string domain = lowercase(trim(text));
  if (!is_valid_domain(domain)) throw bad_request("Invalid domain", "INVALID_DOMAIN");
  if (domain != email_domain(actor.user.email)) {
    throw forbidden("A workspace can only be bound to your own e-mail domain",
                    "DOMAIN_NOT_VERIFIED");
  }
  return domain;
}

// Merges the request with the stored settings. A missing ws_settings keeps the stored domain and
// leaves the enabled flag to be inferred. When auto-admission ends up on, the domain must be the
// caller's own e-mail domain and the subdomain is forced to equal it. When it ends up off, the
// domain is cleared.
void apply_domain_settings(WorkspaceStore& store, const Actor& actor, const json::object& body) {
  if (actor.workspace.type != kTeam) {
    throw bad_request("Personal workspaces have no domain settings", "PERSONAL_WORKSPACE");
  }
  const bool subdomain_given = body.contains("subdomain");
  std::optional<std::string> subdomain = optional_string(body, "subdomain");

  std::optional<bool> enabled;
  std::optional<std::string> domain = actor.workspace.auto_admission_domain;
  if (auto* settings = body.if_contains("ws_settings"); settings && !settings->is_null()) {
    if (!settings->is_object()) {
      throw bad_request("Field \"ws_settings\" must be an object", "VALIDATION_ERROR");
    }
    auto* aa = settings->as_object().if_contains("auto_admission");
    if (!aa || !aa->is_object()) {
      throw bad_request("Field \"ws_settings.auto_admission\" must be an object",
                        "VALIDATION_ERROR");
    }
    enabled = optional_bool(aa->as_object(), "enabled");
    if (!enabled) {
      throw bad_request("Field \"enabled\" is required", "VALIDATION_ERROR");
    }
    domain = optional_string(aa->as_object(), "domain");
  }

  if (subdomain) *subdomain = checked_domain(actor, *subdomain);
  // Only a missing key falls back to the stored subdomain. A subdomain that is given has already
  // been lower-cased and checked against the caller's e-mail domain.
  if (!subdomain_given) subdomain = actor.workspace.subdomain;

  // Without ws_settings, auto-admission stays on only if it was on and a subdomain remains. For
  // example, with no ws_settings and the stored flag off, it stays off and the stored domain is
  // cleared by the reset below.
  bool auto_admission = enabled.value_or(actor.workspace.auto_admission_enabled && subdomain);
  if (auto_admission) {
    if (!domain)
      throw bad_request("Field \"domain\" is required to enable auto-admission",
                        "VALIDATION_ERROR");
    domain = checked_domain(actor, *domain);
    if (subdomain_given && subdomain != domain) {
      throw bad_request("Subdomain and auto-admission domain differ", "VALIDATION_ERROR");
    }
    subdomain = domain;
  } else {
    domain.reset();
  }
  store.set_domain_settings(actor.workspace.id, subdomain, auto_admission, domain);
}

json::object workspace_list(WorkspaceStore& store, const UserRecord& user) {
  json::array list;
  for (const auto& [workspace, membership] : store.workspaces_of(user.id)) {
    list.push_back(workspace_json(workspace, membership));
  }
  auto active = store.active_workspace(user.id);
  json::object body;
  body["active_workspace_id"] = active ? json::value(*active) : json::value();
  body["workspaces"] = std::move(list);
  return body;
}

}  // namespace

// Admission and the empty-check share one transaction. admit_by_domain must run first, because the
// membership it adds makes a personal workspace unnecessary. Only ACTIVE rows count in
// has_any_membership.
bool provision(Services& services, WorkspaceStore& store, const UserRecord& user) {
  Transaction tx(services.db);
  store.admit_by_domain(user);
  bool create = !store.has_any_membership(user.id);
  if (create) store.create_workspace(user.name + "'s workspace", kPersonal, user.id);
  tx.commit();
  return create;
}

void register_workspace_routes(Router& router, Services& services,
                               std::shared_ptr<WorkspaceStore> store) {
  router.get("/api/users/me/workspaces", [&services, store](RequestContext& ctx) {
    UserRecord user = ctx.require_user();
    provision(services, *store, user);
    return json_ok(workspace_list(*store, user));
  });

  router.post("/api/users/active_workspace", [store](RequestContext& ctx) {
    UserRecord user = ctx.require_user();
    json::object in = ctx.json_object();
    std::string workspace_id = require_string(in, "workspace_id");
    Actor actor = require_member(user, *store, workspace_id);
    store->set_active_workspace(user.id, actor.workspace.id);
    return json_ok(json::object{{"success", true}, {"active_workspace_id", actor.workspace.id}});
  });

  router.patch("/api/users/workspaces/{workspace_id}", [&services, store](RequestContext& ctx) {
    UserRecord user = ctx.require_user();
    json::object in = ctx.json_object();
    Actor actor = require_admin(user, *store, ctx.param("workspace_id"));
    auto name = optional_string(in, "name");
    // Keys are tested for presence, so "ws_settings": null still routes into
    // apply_domain_settings, which then keeps the stored domain.
    bool settings = in.contains("subdomain") || in.contains("ws_settings");
    if (!name && !settings) {
      throw bad_request("Nothing to update: send name, or subdomain with ws_settings",
                        "VALIDATION_ERROR");
    }
    if (name) {
      *name = trim(*name);
      if (name->empty()) throw bad_request("Workspace name cannot be empty", "VALIDATION_ERROR");
      if (code_points(*name) > kMaxNameLength) {
        throw bad_request("Workspace name is longer than 255 characters", "VALIDATION_ERROR");
      }
    }
    // Settings are applied before the rename in one transaction, so a rejected domain also
    // discards the new name.
    Transaction tx(services.db);
    if (settings) apply_domain_settings(*store, actor, in);
    if (name) store->rename(actor.workspace.id, *name);
    tx.commit();
    json::object body;
    body["success"] = true;
    body["workspace"] =
        workspace_json(*store->find_workspace(actor.workspace.id), actor.membership);
    return json_ok(body);
  });

  router.get("/api/users/workspaces/{workspace_id}/domain-info", [store](RequestContext& ctx) {
    UserRecord user = ctx.require_user();
    Actor actor = require_member(user, *store, ctx.param("workspace_id"));
    const Workspace& w = actor.workspace;
    std::string inferred;
    // inferred_domain is offered only for team workspaces and only when the caller's e-mail domain
    // is well formed. Otherwise it is the empty string.
    if (w.type == kTeam && is_valid_domain(email_domain(user.email))) {
      inferred = email_domain(user.email);
    }
    json::object body;
    body["current_subdomain"] = w.subdomain.value_or("");
    body["inferred_domain"] = inferred;
    body["auto_admission_enabled"] = w.auto_admission_enabled;
    return json_ok(body);
  });

  router.post("/api/users/workspaces/{workspace_id}/leave", [&services,
                                                             store](RequestContext& ctx) {
    UserRecord user = ctx.require_user();
    Actor actor = require_member(user, *store, ctx.param("workspace_id"));
    Transaction tx(services.db);
    // The owner count is read inside the transaction that deactivates, so a sole active owner
    // cannot leave. Leaving sets DEACTIVATED instead of deleting the row. admit_by_domain skips
    // users with a row of any status, so the person is not re-added.
    if (actor.membership.role == kOwner && store->count_active_owners(actor.workspace.id) <= 1) {
      throw HttpError(http::status::conflict, "LAST_OWNER",
                      "You are the only owner of this workspace. Make another member an owner "
                      "before leaving.");
    }
    store->set_status(actor.workspace.id, user.id, kDeactivated);
    tx.commit();
    return success();
  });

  // The join screen without a token: either the invitations waiting for this person, or the
  // workspace they start in.
  router.post("/api/users/onboarding", [&services, store](RequestContext& ctx) {
    UserRecord user = ctx.require_user();
    auto pending = store->pending_invitations_for(user.email);
    json::object body;
    if (!pending.empty()) {
      json::array list;
      for (const auto& inv : pending) list.push_back(inv.to_json());
      body["action"] = "pending_invitations";
      body["invitations"] = std::move(list);
      return json_ok(body);
    }
    // Pending invitations take priority: provision runs only when there are none, so a new
    // personal workspace does not pre-empt accepting an invitation.
    bool created = provision(services, *store, user);
    body["action"] = created ? "create_personal" : "existing_workspace";
    // After provision the user has an ACTIVE membership, which this dereference relies on for
    // active_workspace to return a value.
    body["workspace_id"] = *store->active_workspace(user.id);
    return json_ok(body);
  });
}

}  // namespace nimbrel::service::workspaces
