// What the address boxes complete from, as pure functions: the words of what
// the user typed, which addresses and titles they match and where, and the
// order of the suggestions (frecency, with a bonus for typed addresses,
// favorites and group items). Nothing here reads a store; the Completer
// gathers the candidates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace history {

// Text folded for matching, character by character (lower case), with the
// byte offset in the original text of every folded byte, so a match found in
// the folded text can be marked in the original.
struct FoldedText {
  std::string text;
  std::vector<size_t> origin;  // origin[i]: where folded byte i came from; one more at the end
};
FoldedText Fold(std::string_view text);
std::string FoldedString(std::string_view text);

// The part of an address that is matched: everything after "scheme://", or
// the whole address when it has none.
std::string_view MatchedPart(std::string_view address);

// What the user typed, as the words that must all match: blanks separate
// them, a leading "http://" or "https://" is not matched, letters are folded.
struct Query {
  std::vector<std::string> terms;
  bool empty() const { return terms.empty(); }
};
Query ParseQuery(std::string_view typed);
// Terms shorter than this many characters match where they occur too, but
// the index of the history answers only for the longer ones.
constexpr size_t kIndexedTermLength = 3;
size_t CharCount(std::string_view text);

// The text the history keeps to match a page by: its matched address part
// and its title, folded, on two lines.
std::string SearchText(std::string_view address, std::string_view title);

// A stretch of bytes of a shown text that matched, [begin, end).
struct Span {
  size_t begin;
  size_t end;
  bool operator==(const Span&) const = default;
};
// Where the query's terms occur in a text, merged and in order; `address`
// texts are matched after their scheme only.
std::vector<Span> MatchSpans(const Query& query, std::string_view text, bool address);
// True when every term occurs in the address's matched part or in the title.
bool Matches(const Query& query, std::string_view address, std::string_view title);
// The same, with both already folded (FoldedString of MatchedPart, and of
// the title).
bool MatchesFolded(const Query& query, std::string_view where, std::string_view title);

// One suggestion before ranking, from one of the sources.
struct Candidate {
  std::string address;
  std::string title;
  double visits = 0;    // the history's score: visits weighted by age
  int typed_rank = -1;  // place in the typed-address list, 0 the newest; -1 not in it
  bool favorite = false;
  bool group_item = false;
};

// What a typed address, a favorite and a group item add to a page's score,
// in fresh visits: the newest typed address counts two, the oldest of the
// list a little more than one.
constexpr double kTypedBonus = 2.0;
constexpr double kFavoriteBonus = 1.0;
constexpr double kGroupItemBonus = 0.5;
constexpr size_t kTypedListLength = 25;
double Score(const Candidate& candidate);

// One line of the popup.
struct Completion {
  std::string address;
  std::string title;
  double score = 0;
  std::vector<Span> address_marks;
  std::vector<Span> title_marks;
};

// The addresses that are one page: letter case of the scheme and host does
// not count, nor a missing "/" after the host.
std::string MergeKey(std::string_view address);

// The suggestions for a query: candidates that match, one per page (the
// sources of a page add up: the highest history score, the best typed place,
// and each kind of bonus once; the address and title of the first candidate
// that has them), by score, then the shorter address, then the address; at
// most `limit`.
std::vector<Completion> RankCompletions(const Query& query,
                                        const std::vector<Candidate>& candidates, size_t limit);

// Whether a visited address belongs in the history: web pages and local
// files, not blank pages, data or script addresses.
bool IsRecordable(std::string_view address);

// Whether what the user typed can be completed inline to a host: one word,
// no scheme, nothing after a host (no "/", "?" or "#").
bool CanCompleteHost(std::string_view typed);

}  // namespace history
