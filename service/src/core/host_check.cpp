#include "core/host_check.h"

#include "core/url.h"

namespace nimbrel::service {

namespace {

// The same address whichever way a dual-stack socket reports it.
asio::ip::address plain(const asio::ip::address& address) {
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
  }
  return address;
}

bool names_local_address(const HostPort& host, const tcp::endpoint& local) {
  std::string_view literal = host.name;
  if (literal.size() > 2 && literal.front() == '[') literal = literal.substr(1, literal.size() - 2);
  beast::error_code ec;
  auto address = asio::ip::make_address(literal, ec);
  return !ec && plain(address) == plain(local.address());
}

// A configured address such as the issuer "https://id.example.test/": its host, at its port.
bool names_url_host(const HostPort& host, std::string_view url) {
  auto origin = url_origin(url);
  if (!origin) return false;
  auto scheme_end = origin->find("://");
  auto configured = parse_host(std::string_view(*origin).substr(scheme_end + 3));
  if (!configured || configured->name != host.name) return false;
  unsigned short default_port = origin->starts_with("https://") ? 443 : 80;
  return host.port.value_or(default_port) == configured->port.value_or(default_port);
}

}  // namespace

bool host_allowed(std::string_view host_header, const tcp::endpoint& local,
                  const Settings& settings) {
  auto host = parse_host(host_header);
  if (!host) return false;
  // Without a port the client means the scheme's default; the service speaks plain HTTP.
  if (host->port.value_or(80) == local.port() &&
      (names_local_address(*host, local) ||
       (host->name == "localhost" && plain(local.address()).is_loopback()))) {
    return true;
  }
  for (const std::string& entry : settings.allowed_hosts) {
    auto allowed = parse_host(entry);
    if (allowed && allowed->name == host->name && (!allowed->port || allowed->port == host->port)) {
      return true;
    }
  }
  return (!settings.issuer.empty() && names_url_host(*host, settings.issuer)) ||
         (!settings.public_url.empty() && names_url_host(*host, settings.public_url));
}

}  // namespace nimbrel::service
