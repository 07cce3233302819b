// Completes what the user types into an address box: the suggestions of
// the popup, from the history and from the other sources (typed addresses,
// favorites, group items), ranked by RankCompletions; and the host to
// complete the typed text with inline.
//
// The other sources are read once per typing session (from the first key
// until the box loses the focus), the history at every answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "history/Completion.h"
#include "history/HistoryStore.h"

namespace history {

class Completer {
 public:
  // Lines of the popup.
  static constexpr size_t kMaxLines = 10;
  // Pages read from the history for one answer, and the most suggestions of
  // the other sources whose history is looked up.
  static constexpr size_t kHistoryPages = 20;
  static constexpr size_t kLookedUp = 64;

  void BeginSession(std::vector<Candidate> others);
  void EndSession();
  bool in_session() const { return in_session_; }

  struct Answer {
    std::vector<Completion> lines;
    std::optional<HistoryStore::HostCompletion> host;
  };
  // The answer for `typed` at `now`; `store` may be null (no history).
  Answer Complete(std::string_view typed, int64_t now, HistoryStore* store) const;

 private:
  // A candidate with its texts folded once for the whole session.
  struct Other {
    Candidate candidate;
    std::string where;
    std::string title;
  };
  std::vector<Other> others_;
  bool in_session_ = false;
};

}  // namespace history
