/*
 * Exercises signing and verification end to end with real generated keys. The table-driven test
 * makes one change per case, then expects either the untouched claims back or one specific
 * JwtError. Further tests pin the leeway boundary and base64url round trips.
 */
#include "auth/jwt.h"

#include <gtest/gtest.h>

#include "auth/base64url.h"

namespace nimbrel::service {
namespace {

// Key generation is the slow part; share two keys across the suite.
const RsaKey& key() {
  static const RsaKey k = RsaKey::generate();
  return k;
}
const RsaKey& other_key() {
  static const RsaKey k = RsaKey::generate();
  return k;
}

// Claims that pass every check against the expectations used below, expiring one hour after now.
json::object claims_at(TimePoint now) {
  return json::object{{"iss", "http://127.0.0.1:3000/"},
                      {"aud", "https://api.nimbrel.local"},
                      {"sub", "email|abc"},
                      {"iat", unix_seconds(now)},
                      {"exp", unix_seconds(now + std::chrono::hours(1))}};
}

TEST(Jwt, VerifiesOnlyWhatWeSignedForUs) {
  auto now = std::chrono::system_clock::now();
  // Zero leeway makes each time check exact.
  JwtExpectations expect{"http://127.0.0.1:3000/", "https://api.nimbrel.local", now,
                         std::chrono::seconds(0)};

  // Each case alters a fresh copy of the good claims and signs it properly, so only the altered
  // check can fail.
  auto with = [&](auto mutate) {
    json::object c = claims_at(now);
    mutate(c);
    return sign_jwt(key(), c);
  };
  std::string good = sign_jwt(key(), claims_at(now));
  // Swap in a payload of our own choosing but keep the original signature.
  std::string forged_payload =
      base64url_encode(json::serialize(json::object{{"iss", "http://127.0.0.1:3000/"},
                                                    {"aud", "https://api.nimbrel.local"},
                                                    {"sub", "admin"},
                                                    {"exp", unix_seconds(now) + 3600}}));
  auto d1 = good.find('.');
  auto d2 = good.find('.', d1 + 1);
  // Keeps the good header, plus the signature from the second dot on, around the new payload, so
  // only the signature check can reject it.
  std::string forged = good.substr(0, d1 + 1) + forged_payload + good.substr(d2);
  // Uses an alg of none, the good payload and an empty signature, so verify_jwt must stop at the
  // algorithm check.
  std::string none_alg =
      base64url_encode(R"({"alg":"none","typ":"JWT"})") + good.substr(d1, d2 - d1) + ".";

  struct Case {
    std::string name;
    std::string token;
    std::optional<JwtError> error;
  };
  const std::vector<Case> cases = {
      {"valid", good, std::nullopt},
      {"audience in array", with([](json::object& c) {
         c["aud"] = json::array{"x", "https://api.nimbrel.local"};
       }),
       std::nullopt},
      {"other key", sign_jwt(other_key(), claims_at(now)), JwtError::bad_signature},
      {"forged payload", forged, JwtError::bad_signature},
      {"alg none", none_alg, JwtError::unsupported_algorithm},
      {"wrong issuer", with([](json::object& c) { c["iss"] = "https://evil.example/"; }),
       JwtError::wrong_issuer},
      {"wrong audience", with([](json::object& c) { c["aud"] = "nimbrel-desktop"; }),
       JwtError::wrong_audience},
      {"no audience", with([](json::object& c) { c.erase("aud"); }), JwtError::wrong_audience},
      {"expired", with([&](json::object& c) { c["exp"] = unix_seconds(now) - 1; }),
       JwtError::expired},
      {"no expiry", with([](json::object& c) { c.erase("exp"); }), JwtError::malformed},
      {"not yet valid", with([&](json::object& c) { c["nbf"] = unix_seconds(now) + 600; }),
       JwtError::not_yet_valid},
      {"two parts", "abc.def", JwtError::malformed},
      {"garbage", "a.b.c", JwtError::malformed},
      {"empty", "", JwtError::malformed},
  };
  // 'garbage' fails because the single character 'a' cannot be decoded, while 'two parts' and
  // 'empty' fail on the dot count.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = verify_jwt(key(), c.token, expect);
    if (!c.error) {
      ASSERT_TRUE(std::holds_alternative<json::object>(result));
      EXPECT_EQ(std::get<json::object>(result).at("sub").as_string(), "email|abc");
    } else {
      ASSERT_TRUE(std::holds_alternative<JwtError>(result));
      EXPECT_EQ(std::get<JwtError>(result), *c.error);
    }
  }
}

TEST(Jwt, LeewayToleratesSmallClockSkewOnly) {
  auto now = std::chrono::system_clock::now();
  json::object c = claims_at(now);
  // Expired ten seconds ago; with 30 seconds of leeway the token stays accepted until now reaches
  // exp + 30, which is 20 seconds from now.
  c["exp"] = unix_seconds(now) - 10;
  std::string token = sign_jwt(key(), c);
  JwtExpectations expect{"http://127.0.0.1:3000/", "https://api.nimbrel.local", now,
                         std::chrono::seconds(30)};
  EXPECT_TRUE(std::holds_alternative<json::object>(verify_jwt(key(), token, expect)));
  // At 21 seconds, now is one second past exp + leeway.
  expect.now = now + std::chrono::seconds(21);
  EXPECT_EQ(std::get<JwtError>(verify_jwt(key(), token, expect)), JwtError::expired);
}

TEST(Base64Url, RoundTripsAndRejectsForeignAlphabet) {
  // Lengths 0 to 4 cover every tail case of the encoder, and the last string adds a zero byte and
  // high bytes.
  for (std::string s :
       std::vector<std::string>{"", "f", "fo", "foo", "foob", std::string("\xff\xfe\x00\x01", 4)}) {
    EXPECT_EQ(base64url_decode(base64url_encode(s)), s);
  }
  // '+' and '/' belong to standard base64, not this alphabet. '=' padding is refused, and a single
  // character is an impossible length.
  EXPECT_FALSE(base64url_decode("ab+/"));
  EXPECT_FALSE(base64url_decode("ab=="));
  EXPECT_FALSE(base64url_decode("a"));
}

}  // namespace
}  // namespace nimbrel::service
