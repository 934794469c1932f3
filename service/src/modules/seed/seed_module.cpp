/*
 * Registers the three seed data sets by name in services.seeds and serves demo avatars as PNG
 * images without sign-in.
 */
#include "modules/seed/seed_module.h"

#include "core/request_context.h"
#include "modules/seed/avatar_images.h"
#include "modules/seed/demo_activity.h"
#include "modules/seed/demo_seed.h"
#include "modules/seed/large_seed.h"

namespace nimbrel::service::seed {

void register_routes(Router& router, Services& services) {
  // Each lambda holds services by reference, so it is valid only while that Services object lives.
  services.seeds["demo"] = [&services] { seed_demo(services); };
  services.seeds["demo-activity"] = [&services] { seed_demo_activity(services); };
  services.seeds["large"] = [&services] { seed_large(services); };

  router.get("/static/avatars/{file}",
             [](RequestContext& ctx) {
               auto png = avatar_png(ctx.param("file"));
               // An unknown file name gets a 404; a found image may be cached for a day (86400
               // seconds).
               if (!png) throw not_found("No such avatar", "NOT_FOUND");
               Response r;
               r.content_type = "image/png";
               r.body = std::string(*png);
               r.header("Cache-Control", "public, max-age=86400");
               return r;
             },
             {.auth = Auth::none});
}

}  // namespace nimbrel::service::seed
