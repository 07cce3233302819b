/*
 * Gathers the candidates for one answer from the history and the session's other sources, and
 * leaves merging and order to RankCompletions. BeginSession folds the other sources' texts once,
 * so each Complete only has to search them. After EndSession, Complete answers from the history
 * alone.
 */
#include "history/Completer.h"

#include "history/Frecency.h"

namespace history {

void Completer::BeginSession(std::vector<Candidate> others) {
  others_.clear();
  others_.reserve(others.size());
  for (Candidate& c : others) {
    // Both texts are folded before c is moved into the list, as the move may empty its strings.
    std::string where = FoldedString(MatchedPart(c.address));
    std::string title = FoldedString(c.title);
    others_.push_back({std::move(c), std::move(where), std::move(title)});
  }
  in_session_ = true;
}

void Completer::EndSession() {
  others_.clear();
  in_session_ = false;
}

Completer::Answer Completer::Complete(std::string_view typed, int64_t now,
                                      HistoryStore* store) const {
  Answer answer;
  const Query query = ParseQuery(typed);
  if (query.empty()) return answer;
  // History pages go in first, so their address and any title they have win when RankCompletions
  // merges duplicates.
  std::vector<Candidate> candidates;
  if (store) {
    for (HistoryStore::Page& page : store->Match(query, kHistoryPages)) {
      Candidate c;
      c.address = std::move(page.address);
      c.title = std::move(page.title);
      c.visits = ScoreAt(page.frecency, now);
      candidates.push_back(std::move(c));
    }
  }
  size_t looked_up = 0;
  for (const Other& other : others_) {
    if (!MatchesFolded(query, other.where, other.title)) continue;
    Candidate c = other.candidate;
    // A favorite or group item visited before counts its visits too.
    if (store && looked_up < kLookedUp) {
      ++looked_up;
      if (auto page = store->Find(c.address)) c.visits = ScoreAt(page->frecency, now);
    }
    candidates.push_back(std::move(c));
  }
  answer.lines = RankCompletions(query, candidates, kMaxLines);
  if (store) answer.host = store->CompleteHost(typed);
  return answer;
}

}  // namespace history
