#pragma once

#include <string>
#include <string_view>

namespace nimbrel::service::idp {

std::string html_escape(std::string_view text);

struct SignInPage {
  std::string request_id;
  std::string email;       // pre-filled
  std::string connection;  // the social connection's name ("Google"), empty for e-mail
  std::string error;       // shown above the form
};

std::string render_sign_in_page(const SignInPage& page);
std::string render_error_page(std::string_view title, std::string_view detail);

}  // namespace nimbrel::service::idp
