/*
 * Renders the HTML sign-in and error pages: both wrap their body in the shared kHead and kTail
 * markup, and every value placed in a page passes through html_escape first. The sign-in form
 * posts the hidden request_id and the e-mail field to /authorize.
 */
#include "modules/idp/sign_in_page.h"

namespace nimbrel::service::idp {

// Replaces the five characters that can end element text or a quoted attribute value with
// entities, e.g. a<"b becomes a&lt;&quot;b; every other byte is copied as is. The reserve is only
// a lower bound, as entities lengthen the output.
std::string html_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

namespace {

// Shared opening of both pages, up to and including the opening main element; kTail closes main,
// body and html.
constexpr std::string_view kHead = R"(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Sign in to Nimbrel</title>
<style>
body{font-family:system-ui,sans-serif;background:#f4f5f7;margin:0;display:flex;min-height:100vh;align-items:center;justify-content:center}
main{background:#fff;border-radius:12px;box-shadow:0 2px 12px rgba(0,0,0,.08);padding:32px;width:100%;max-width:360px}
h1{font-size:20px;margin:0 0 16px}
label{display:block;font-size:14px;margin-bottom:6px}
input{box-sizing:border-box;width:100%;padding:10px;font-size:15px;border:1px solid #c8ccd2;border-radius:8px}
button{margin-top:16px;width:100%;padding:10px;font-size:15px;border:0;border-radius:8px;background:#3b5bdb;color:#fff;cursor:pointer}
.note{font-size:13px;color:#5c6370;margin-top:16px}
.error{font-size:14px;color:#c92a2a;margin-bottom:12px}
</style>
</head>
<body>
<main>
)";

constexpr std::string_view kTail = R"(</main>
</body>
</html>
)";

}  // namespace

std::string render_sign_in_page(const SignInPage& page) {
  std::string html(kHead);
  // An empty connection gives the plain heading; otherwise the escaped connection name appears in
  // the heading and in the note below the form.
  if (page.connection.empty()) {
    html += "<h1>Sign in to Nimbrel</h1>\n";
  } else {
    html += "<h1>Sign in to Nimbrel with " + html_escape(page.connection) + "</h1>\n";
  }
  if (!page.error.empty())
    html += "<p class=\"error\" role=\"alert\">" + html_escape(page.error) + "</p>\n";
  html += "<form method=\"post\" action=\"/authorize\">\n";
  // The hidden request_id goes back with the e-mail in the post.
  html += "<input type=\"hidden\" name=\"request_id\" value=\"" + html_escape(page.request_id) +
          "\">\n";
  html += "<label for=\"email\">E-mail</label>\n";
  html +=
      "<input id=\"email\" name=\"email\" type=\"email\" autocomplete=\"email\" required autofocus "
      "value=\"" +
      html_escape(page.email) + "\">\n";
  html += "<button type=\"submit\">Continue</button>\n";
  html += "</form>\n";
  html +=
      "<p class=\"note\">This is a local stand-in for the sign-in service: any e-mail address "
      "signs in without a password.";
  if (!page.connection.empty()) {
    html += " It has no " + html_escape(page.connection) +
            " accounts; enter the e-mail address of the account to use.";
  }
  html += "</p>\n";
  html += kTail;
  return html;
}

// Both title and detail are escaped; the detail uses the same error style as the sign-in page's
// error line.
std::string render_error_page(std::string_view title, std::string_view detail) {
  std::string html(kHead);
  html +=
      "<h1>" + html_escape(title) + "</h1>\n<p class=\"error\">" + html_escape(detail) + "</p>\n";
  html += kTail;
  return html;
}

}  // namespace nimbrel::service::idp
