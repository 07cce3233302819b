/*
 * Turns typed text into folded terms, tests addresses and titles against them, and builds the
 * ranked lines with their marked spans. ParseQuery and Fold bring both sides into the same form,
 * so matching is a plain substring search, and the offsets Fold keeps lead a match back to the
 * original bytes. RankCompletions ties the steps together: it merges candidates by MergeKey,
 * filters them with Matches, then scores and sorts. The functions work on their arguments alone
 * and share no state.
 */
#include "history/Completion.h"

#include <glib.h>

#include <algorithm>
#include <unordered_map>

namespace history {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         g_ascii_strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = g_ascii_tolower(c);
  return out;
}

// Each occurrence of `needle` in `haystack`, not overlapping.
template <typename F>
void ForEachOccurrence(const std::string& haystack, const std::string& needle, F&& found) {
  // An empty needle is found at every position and would not move the search forward, so the loop
  // would never end.
  if (needle.empty()) return;
  for (size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + needle.size())) {
    found(at);
  }
}

std::vector<Span> Merged(std::vector<Span> spans) {
  std::sort(spans.begin(), spans.end(),
            [](const Span& a, const Span& b) { return a.begin < b.begin; });
  std::vector<Span> out;
  for (const Span& s : spans) {
    // With the spans sorted by begin, only the last one kept can meet the next. Touching spans
    // join too: [0,3) and [3,5) become [0,5).
    if (!out.empty() && s.begin <= out.back().end) {
      out.back().end = std::max(out.back().end, s.end);
    } else {
      out.push_back(s);
    }
  }
  return out;
}

double TypedBonus(int rank) {
  if (rank < 0) return 0;
  // Rank 0 gives 2.0 and rank 24 gives 2.0 * (1 - 24/50) = 1.04, still above the bonus of a
  // favorite.
  return kTypedBonus * (1.0 - static_cast<double>(rank) / (2.0 * kTypedListLength));
}

}  // namespace

FoldedText Fold(std::string_view text) {
  FoldedText out;
  out.text.reserve(text.size());
  out.origin.reserve(text.size() + 1);
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const size_t at = static_cast<size_t>(p - text.data());
    gunichar c = g_utf8_get_char_validated(p, end - p);
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
      // A byte that is no character stays as it is.
      out.text.push_back(*p);
      out.origin.push_back(at);
      ++p;
      continue;
    }
    char buffer[6];
    const int n = g_unichar_to_utf8(g_unichar_tolower(c), buffer);
    // The lower-case form may take a different number of bytes than the original. Each of its
    // bytes maps to the start of the source character, so marks fall on character borders.
    for (int i = 0; i < n; ++i) {
      out.text.push_back(buffer[i]);
      out.origin.push_back(at);
    }
    p = g_utf8_next_char(p);
  }
  // A match that ends with the text needs an end offset as well: for "ab" the origins are 0, 1, 2.
  out.origin.push_back(text.size());
  return out;
}

std::string FoldedString(std::string_view text) { return Fold(text).text; }

std::string_view MatchedPart(std::string_view address) {
  const size_t mark = address.find("://");
  return mark == std::string_view::npos ? address : address.substr(mark + 3);
}

size_t CharCount(std::string_view text) {
  size_t n = 0;
  for (unsigned char c : text) {
    // Bytes of the form 10xxxxxx continue a character, so only the first byte of each one counts.
    if ((c & 0xC0) != 0x80) ++n;
  }
  return n;
}

Query ParseQuery(std::string_view typed) {
  for (std::string_view scheme : {"http://", "https://"}) {
    // Addresses are matched without their scheme, so a scheme left in the first term would keep it
    // from matching them.
    if (StartsWithNoCase(typed, scheme)) {
      typed.remove_prefix(scheme.size());
      break;
    }
  }
  Query query;
  std::string word;
  auto flush = [&] {
    if (!word.empty()) query.terms.push_back(FoldedString(word));
    word.clear();
  };
  const char* p = typed.data();
  const char* end = p + typed.size();
  while (p < end) {
    gunichar c = g_utf8_get_char_validated(p, end - p);
    const char* next = (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2))
                           ? p + 1
                           : g_utf8_next_char(p);
    // As unsigned numbers the error values -1 and -2 lie above this bound, so a broken byte joins
    // the word instead of splitting it.
    if (c < 0x80000000u && g_unichar_isspace(c)) {
      flush();
    } else {
      word.append(p, next);
    }
    p = next;
  }
  flush();
  return query;
}

std::string SearchText(std::string_view address, std::string_view title) {
  // Terms hold no blanks, so the line break keeps a term from matching across the end of the
  // address and the start of the title.
  return FoldedString(MatchedPart(address)) + "\n" + FoldedString(title);
}

std::vector<Span> MatchSpans(const Query& query, std::string_view text, bool address) {
  const std::string_view part = address ? MatchedPart(text) : text;
  const size_t base = static_cast<size_t>(part.data() - text.data());
  const FoldedText folded = Fold(part);
  std::vector<Span> spans;
  for (const std::string& term : query.terms) {
    ForEachOccurrence(folded.text, term, [&](size_t at) {
      spans.push_back({base + folded.origin[at], base + folded.origin[at + term.size()]});
    });
  }
  return Merged(std::move(spans));
}

bool Matches(const Query& query, std::string_view address, std::string_view title) {
  return MatchesFolded(query, FoldedString(MatchedPart(address)), FoldedString(title));
}

bool MatchesFolded(const Query& query, std::string_view where, std::string_view title) {
  if (query.empty()) return false;
  // Terms may be found in different texts: "foo bar" matches with foo in the address and bar in
  // the title.
  return std::all_of(query.terms.begin(), query.terms.end(), [&](const std::string& term) {
    return where.find(term) != std::string_view::npos || title.find(term) != std::string_view::npos;
  });
}

double Score(const Candidate& c) {
  return c.visits + TypedBonus(c.typed_rank) + (c.favorite ? kFavoriteBonus : 0) +
         (c.group_item ? kGroupItemBonus : 0);
}

std::string MergeKey(std::string_view address) {
  const size_t mark = address.find("://");
  if (mark == std::string_view::npos) return std::string(address);
  size_t host_end = address.find_first_of("/?#", mark + 3);
  if (host_end == std::string_view::npos) host_end = address.size();
  std::string key = AsciiLower(address.substr(0, host_end));
  if (host_end == address.size() || address[host_end] != '/') key += '/';
  key += address.substr(host_end);
  return key;
}

std::vector<Completion> RankCompletions(const Query& query,
                                        const std::vector<Candidate>& candidates, size_t limit) {
  std::vector<Candidate> pages;
  std::unordered_map<std::string, size_t> index;
  for (const Candidate& c : candidates) {
    // The index holds positions in pages, not pointers, since pages may move its elements as it
    // grows. A key already present keeps the position of its first candidate.
    auto [it, added] = index.try_emplace(MergeKey(c.address), pages.size());
    if (added) {
      pages.push_back(c);
      continue;
    }
    Candidate& page = pages[it->second];
    if (page.title.empty()) page.title = c.title;
    page.visits = std::max(page.visits, c.visits);
    if (c.typed_rank >= 0 && (page.typed_rank < 0 || c.typed_rank < page.typed_rank)) {
      page.typed_rank = c.typed_rank;
    }
    page.favorite = page.favorite || c.favorite;
    page.group_item = page.group_item || c.group_item;
  }
  std::vector<Completion> out;
  for (const Candidate& page : pages) {
    // The test runs on the merged page, so a title that lost out in the merge no longer counts as
    // a match.
    if (!Matches(query, page.address, page.title)) continue;
    out.push_back({page.address, page.title, Score(page), MatchSpans(query, page.address, true),
                   MatchSpans(query, page.title, false)});
  }
  std::sort(out.begin(), out.end(), [](const Completion& a, const Completion& b) {
    // Merged pages have different addresses, so the last comparison settles every tie and equal
    // scores come out in a fixed order.
    if (a.score != b.score) return a.score > b.score;
    if (a.address.size() != b.address.size()) return a.address.size() < b.address.size();
    return a.address < b.address;
  });
  if (out.size() > limit) out.resize(limit);
  return out;
}

bool IsRecordable(std::string_view address) {
  const size_t colon = address.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string scheme = AsciiLower(address.substr(0, colon));
  if (scheme == "file") return true;
  if (scheme != "http" && scheme != "https") return false;
  // A web address names a host.
  const std::string_view rest = address.substr(colon + 1);
  return rest.size() > 2 && rest.substr(0, 2) == "//" && rest.find_first_of("/?#", 2) != 2;
}

bool CanCompleteHost(std::string_view typed) {
  if (typed.empty() || typed.find("://") != std::string_view::npos) return false;
  return std::none_of(typed.begin(), typed.end(), [](char c) {
    // The cast keeps UTF-8 bytes, negative where char is signed, from counting as control
    // characters.
    return c == '/' || c == '?' || c == '#' || static_cast<unsigned char>(c) <= ' ';
  });
}

}  // namespace history
