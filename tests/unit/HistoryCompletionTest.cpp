// The pure rules of completion: what typed text means, where it matches,
// how suggestions are ordered, and frecency.
#include <gtest/gtest.h>

#include <cmath>

#include "history/Completion.h"
#include "history/Frecency.h"

namespace {

using namespace history;

// Keeps just the terms of the parsed query, so a case can be compared as a plain list of strings.
std::vector<std::string> Terms(const char* typed) { return ParseQuery(typed).terms; }

TEST(CompletionTest, TypedTextBecomesFoldedWordsWithoutTheScheme) {
  struct Case {
    const char* typed;
    std::vector<std::string> terms;
  };
  const Case cases[] = {
      {"", {}},
      {"   ", {}},
      {"GitHub", {"github"}},
      {"  news  Sport ", {"news", "sport"}},
      {"HTTPS://Example.com/A", {"example.com/a"}},
      {"http://", {}},
      {"ftp://x", {"ftp://x"}},
      {"Ärger ÖL", {"ärger", "öl"}},
      {"新闻\u3000体育", {"新闻", "体育"}},  // an ideographic space parts words too
  };
  // The streamed text names the row that failed, and EXPECT lets the remaining rows still run.
  for (const Case& c : cases) EXPECT_EQ(Terms(c.typed), c.terms) << c.typed;
}

// Marks are half-open byte ranges into the UTF-8 text as shown, sorted and without overlaps. They
// must index the original, not a folded copy, because the caller marks up what the user sees.
TEST(CompletionTest, MatchesAreMarkedInTheShownTextWholeAndMerged) {
  struct Case {
    const char* typed;
    const char* text;
    // Set for rows whose text is an address, where the scheme is skipped; rows that stand for
    // titles leave it false.
    bool address;
    std::vector<Span> marks;
  };
  const Case cases[] = {
      {"git", "https://github.com/git", true, {{8, 11}, {19, 22}}},
      // The scheme is never matched.
      {"http", "http://example.com/http", true, {{19, 23}}},
      {"ex am", "http://example.com/", true, {{7, 11}}},    // adjoining terms merge
      {"xam exa", "http://example.com/", true, {{7, 11}}},  // overlapping ones too
      {"WORLD", "Hello World, world", false, {{6, 11}, {13, 18}}},
      // Marks fall on whole characters of the original text.
      {"ärger", "Großer ÄRGER", false, {{8, 14}}},
      {"新闻", "今日新闻 - 新闻网", false, {{6, 12}, {15, 21}}},
      {"zzz", "http://example.com/", true, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchSpans(ParseQuery(c.typed), c.text, c.address), c.marks)
        << c.typed << " in " << c.text;
  }
}

// The terms may be shared out: here "news" is found in the address and "sport" in the title.
TEST(CompletionTest, EveryTermMustMatchTheAddressOrTheTitle) {
  const Query q = ParseQuery("news sport");
  EXPECT_TRUE(Matches(q, "http://news.example/", "Sport today"));
  EXPECT_TRUE(Matches(q, "http://news.example/sport", ""));
  // One term found in neither text is enough to reject the page.
  EXPECT_FALSE(Matches(q, "http://news.example/", "Weather"));
  EXPECT_FALSE(Matches(ParseQuery("http"), "http://example.com/", "Home"));
  // A query without terms matches nothing. Asking only whether every term is found would be true
  // for an empty list, so this case needs its own rule.
  EXPECT_FALSE(Matches(ParseQuery(""), "http://example.com/", "Home"));
}

// A key is a number that does not depend on the present time; ScoreAt turns it into a score for a
// given moment. That is why keys can be kept and compared without being recomputed as time passes.
TEST(CompletionTest, FrecencyIsTheVisitCountWeightedByAgeAndKeepsItsOrder) {
  const int64_t now = 1'700'000'000;
  const double day = 86400;
  // One visit now counts 1; one a half-life ago counts a half.
  EXPECT_NEAR(ScoreAt(VisitKey(now), now), 1.0, 1e-9);
  EXPECT_NEAR(ScoreAt(VisitKey(now - int64_t(kHalfLife)), now), 0.5, 1e-9);
  // Keys add the scores of their visits.
  double key = VisitKey(now);
  // At ages of zero, one and two half-lives the visits weigh 1 + 0.5 + 0.25 = 1.75. A visit is
  // added to the key alone, without looking at the earlier visits again.
  key = AddKeys(key, VisitKey(now - int64_t(kHalfLife)));
  key = AddKeys(key, VisitKey(now - int64_t(2 * kHalfLife)));
  EXPECT_NEAR(ScoreAt(key, now), 1.75, 1e-9);
  // Far apart visits neither overflow nor vanish.
  EXPECT_NEAR(ScoreAt(AddKeys(VisitKey(0), VisitKey(now)), now), 1.0, 1e-9);
  // Three visits a month ago against one yesterday: the order at any later
  // time is the order now.
  const double often = AddKeys(AddKeys(VisitKey(now - 30 * day), VisitKey(now - 31 * day)),
                               VisitKey(now - 32 * day));
  const double lately = VisitKey(now - day);
  // Three visits about 31 days old beat one a day old when log2(3), about 1.585, is more than 30
  // days divided by the half-life. A half-life below about 19 days would turn this order round.
  EXPECT_GT(ScoreAt(often, now), ScoreAt(lately, now));
  for (int64_t later : {now + 86400 * 10, now + 86400 * 400}) {
    // As time passes both scores shrink by the same factor, so comparing the keys gives the same
    // answer as comparing the scores at either later time.
    EXPECT_EQ(ScoreAt(often, later) > ScoreAt(lately, later), often > lately);
  }
}

// RankCompletions drops candidates that do not match, merges those of the same page, adds up their
// scores and sorts. The helpers below each fill in the fields of one source and leave the rest at
// their defaults.
TEST(CompletionTest, SuggestionsRankByFrecencyWithBonusesOnePerPage) {
  // The visits value is a score already weighted by age, hence the fractions. The typed rank keeps
  // its default, which has to mean "not typed", since rank 0 is the newest typed address.
  auto page = [](const char* address, double visits) {
    Candidate c;
    c.address = address;
    c.visits = visits;
    return c;
  };
  auto typed = [](const char* address, int rank) {
    Candidate c;
    c.address = address;
    c.typed_rank = rank;
    return c;
  };
  auto favorite = [](const char* address, const char* name) {
    Candidate c;
    c.address = address;
    c.title = name;
    c.favorite = true;
    return c;
  };
  auto item = [](const char* address) {
    Candidate c;
    c.address = address;
    c.group_item = true;
    return c;
  };
  struct Case {
    const char* what;
    const char* typed;
    std::vector<Candidate> candidates;
    std::vector<std::string> order;
  };
  const Case cases[] = {
      {"more weighted visits first",
       "ex",
       {page("http://ex.a/", 0.5), page("http://ex.b/", 3.2), page("http://ex.c/", 1.0)},
       {"http://ex.b/", "http://ex.c/", "http://ex.a/"}},
      {"pages that do not match are left out",
       "news",
       {page("http://news.a/", 1), page("http://other.b/", 9)},
       {"http://news.a/"}},
      {"a typed address counts two fresh visits",
       "ex",
       {page("http://ex.a/", 1.9), typed("http://ex.b/", 0)},
       {"http://ex.b/", "http://ex.a/"}},
      {"older typed addresses count less",
       "ex",
       {typed("http://ex.a/", 24), typed("http://ex.b/", 3), page("http://ex.c/", 1.5)},
       {"http://ex.b/", "http://ex.c/", "http://ex.a/"}},
      {"a favorite counts one, a group item half",
       "ex",
       {item("http://ex.a/"), favorite("http://ex.b/", "B"), page("http://ex.c/", 0.75)},
       {"http://ex.b/", "http://ex.c/", "http://ex.a/"}},
      {"one page from several sources adds its bonuses once",
       "ex",
       {page("http://EX.a", 0.3), favorite("http://ex.a/", "A"), favorite("http://ex.a/", "A2"),
        typed("http://ex.a/", 0), page("http://ex.b/", 3.2)},
       {"http://EX.a", "http://ex.b/"}},
      {"equal scores: the shorter address, then the address",
       "ex",
       {page("http://ex.bb/", 1), page("http://ex.b/", 1), page("http://ex.a/", 1)},
       {"http://ex.a/", "http://ex.b/", "http://ex.bb/"}},
      {"a title matches too",
       "nachrichten",
       {favorite("http://ex.a/", "Nachrichten"), page("http://ex.b/", 5)},
       {"http://ex.a/"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> order;
    // The limit of 10 is above the size of every case, so it cuts nothing off here.
    for (const Completion& line : RankCompletions(ParseQuery(c.typed), c.candidates, 10)) {
      order.push_back(line.address);
    }
    EXPECT_EQ(order, c.order) << c.what;
  }
  // The merged page keeps the first title it was given and marks it.
  std::vector<Completion> lines = RankCompletions(
      ParseQuery("ex"), {page("http://ex.a/", 1), favorite("http://ex.a", "Example")}, 10);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].title, "Example");
  // "ex" marks "Ex": the title is matched without regard to case.
  EXPECT_EQ(lines[0].title_marks, (std::vector<Span>{{0, 2}}));
  // One point from the visits and one for the favorite.
  EXPECT_NEAR(lines[0].score, 2.0, 1e-9);
  // At most `limit` lines.
  std::vector<Candidate> many;
  for (int i = 0; i < 30; ++i)
    many.push_back(page(("http://ex" + std::to_string(i) + ".test/").c_str(), i));
  EXPECT_EQ(RankCompletions(ParseQuery("ex"), many, 10).size(), 10u);
}

TEST(CompletionTest, OnlyPagesAndFilesAreKeptAndOnlyHostsCompleteInline) {
  // A page is kept for http, https and file, whatever the case of the scheme.
  for (const char* kept : {"http://a.example/", "HTTPS://a.example/x?y#z", "file:///home/u/a.html",
                           "http://127.0.0.1:8080/"}) {
    EXPECT_TRUE(IsRecordable(kept)) << kept;
  }
  for (const char* not_kept :
       {"about:blank", "data:text/html,hi", "javascript:alert(1)", "", "http:", "http:///path",
        "blob:http://a/1", "view-source:http://a/"}) {
    EXPECT_FALSE(IsRecordable(not_kept)) << not_kept;
  }
  for (const char* host : {"git", "www.", "localhost:80", "例子"})
    EXPECT_TRUE(CanCompleteHost(host)) << host;
  // A space, slash, question mark or hash shows that the text is not just the beginning of a host.
  for (const char* other : {"", "git hub", "github.com/", "a?b", "a#b", "http://git"}) {
    EXPECT_FALSE(CanCompleteHost(other)) << other;
  }
  // Scheme and host are folded and an empty path becomes "/", while path and query keep their
  // case, since servers may tell those apart.
  EXPECT_EQ(MergeKey("HTTP://Example.COM"), "http://example.com/");
  EXPECT_EQ(MergeKey("http://example.com?q=A"), "http://example.com/?q=A");
  EXPECT_EQ(MergeKey("http://example.com/Path"), "http://example.com/Path");
}

}  // namespace
