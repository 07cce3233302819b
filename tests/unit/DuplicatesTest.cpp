/*
 * Pins down when two addresses count as the same page and which entries of a list are then
 * repeats. The first test compares normal forms pair by pair and fixes one form exactly. The
 * second passes raw addresses to the duplicate search and expects the positions of the later
 * copies.
 */
#include "interop/Duplicates.h"

#include <gtest/gtest.h>

using interop::FindDuplicates;
using interop::NormalizeAddress;

namespace {

TEST(DuplicatesTest, AddressesThatAreTheSamePageNormaliseAlike) {
  struct Case {
    const char* a;
    const char* b;
    // True when both normal forms must be equal, false when they must differ.
    bool same;
  };
  // The false rows guard against merging too much: %2f equals %2F, but neither equals a plain
  // slash, and a slash ending a query still counts.
  const Case cases[] = {
      // Scheme and host case, the fragment and slashes at the end of the path.
      {"HTTP://Example.COM/Path", "http://example.com/Path", true},
      {"http://example.com/", "http://example.com", true},
      {"http://example.com/a/", "http://example.com/a", true},
      {"http://example.com/a//", "http://example.com/a", true},
      {"http://example.com/a#top", "http://example.com/a", true},
      {"http://example.com/a/#top", "http://example.com/a", true},
      {"http://example.com/a/?q=1#x", "http://example.com/a?q=1", true},
      {"  http://example.com/a  ", "http://example.com/a", true},
      {"HTTPS://例子.测试/路径/", "https://例子.测试/路径", true},
      {"http://[::1]:8080/", "http://[::1]:8080", true},
      // What browsers make of an address when they import a bookmark file.
      {"https://q.example/路径", "https://q.example/%E8%B7%AF%E5%BE%84", true},
      {"http://example.com/?q=中文", "http://example.com/?q=%e4%b8%ad%E6%96%87", true},
      {"http://例子.测试:8080/a", "http://xn--fsqu00a.xn--0zwm56d:8080/a", true},
      {"http://example.com/%7Euser", "http://example.com/~user", true},
      {"http://example.com/a%2fb", "http://example.com/a%2Fb", true},
      {"http://example.com/a%2Fb", "http://example.com/a/b", false},
      {"http://example.com/a%", "http://example.com/a%25", false},
      {"file:///tmp/x/", "FILE:///tmp/x", true},
      {"about:blank#a", "about:blank", true},
      // The rest counts as it is.
      {"http://example.com/Path", "http://example.com/path", false},
      {"http://example.com/a?q=1", "http://example.com/a?Q=1", false},
      {"http://example.com/a?q=/", "http://example.com/a?q=", false},
      {"http://User@Example.com/", "http://user@example.com/", false},
      {"http://User@Example.com/", "http://User@example.com", true},
      {"http://example.com:8080/", "http://example.com/", false},
      {"https://example.com/", "http://example.com/", false},
      {"http://example.com/a%20b", "http://example.com/a b", false},
      {"example.com/a/", "example.com/a", true},
      {"Example.com/a", "example.com/a", false},
  };
  for (const Case& c : cases) {
    // Comparing the two results as a bool lets one check serve both kinds of row; the message
    // prints both forms, since a bare true or false would not show what differed.
    EXPECT_EQ(NormalizeAddress(c.a) == NormalizeAddress(c.b), c.same)
        << c.a << " | " << c.b << " -> " << NormalizeAddress(c.a) << " | " << NormalizeAddress(c.b);
  }
  // Pair checks would also pass if both sides were mangled alike, so one result is spelled out:
  // scheme and host in lower case, path and query case kept, the slash before "?" and the fragment
  // gone.
  EXPECT_EQ(NormalizeAddress("HTTP://Www.Example.COM/A/B/?X=Y#Frag"),
            "http://www.example.com/A/B?X=Y");
  EXPECT_EQ(NormalizeAddress(""), "");
}

TEST(DuplicatesTest, RepeatsAfterTheFirstAreFoundInOrder) {
  // Positions count from 0: 2 and 5 repeat entry 0, and 3 repeats entry 1. The first copy is not
  // reported.
  EXPECT_EQ(FindDuplicates({"http://a.example/", "http://b.example/", "HTTP://A.example",
                            "http://b.example/#x", "http://c.example/", "http://a.example/#y"}),
            (std::vector<size_t>{2, 3, 5}));
  // A different scheme or a longer path makes another page.
  EXPECT_TRUE(
      FindDuplicates({"http://a.example/", "https://a.example/", "http://a.example/a"}).empty());
  EXPECT_TRUE(FindDuplicates({}).empty());
}

}  // namespace
