#include "modules/documents/documents_module.h"

#include "core/request_context.h"
#include "modules/documents/terms_pdf.h"

namespace nimbrel::service::documents {

namespace {

Response terms_answer() {
  Response r;
  r.content_type = "application/pdf";
  r.body = terms_pdf();
  const std::string_view path = kTermsPath;
  const std::string file_name(path.substr(path.rfind('/') + 1));
  r.header("Content-Disposition", "inline; filename=\"" + file_name + "\"");
  // The file name carries the date, so a changed text gets a new address.
  r.header("Cache-Control", std::string("public, max-age=") + std::to_string(24 * 3600));
  return r;
}

}  // namespace

void register_routes(Router& router, Services&) {
  router.get(kTermsPath,
             [](RequestContext&) {
               static const Response answer = terms_answer();
               return answer;
             },
             {.auth = Auth::none});
}

}  // namespace nimbrel::service::documents
