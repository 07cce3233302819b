/*
 * Checks platform::PercentEncode against a table of exact outputs, from the empty string to raw
 * bytes.
 */
#include "platform/Url.h"

#include <gtest/gtest.h>

namespace {

TEST(UrlTest, PercentEncodingKeepsOnlyUnreservedCharacters) {
  struct Case {
    std::string in, out;
  };
  // The length given in the last row keeps its leading NUL byte.
  const Case cases[] = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {"http://a.test/p?q=1&r=2#f", "http%3A%2F%2Fa.test%2Fp%3Fq%3D1%26r%3D2%23f"},
      {"a b+c", "a%20b%2Bc"},
      {"标签", "%E6%A0%87%E7%AD%BE"},
      {std::string("\0\xff", 2), "%00%FF"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::PercentEncode(c.in), c.out) << c.in;
}

}  // namespace
