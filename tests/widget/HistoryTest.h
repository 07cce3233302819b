// A browsing history of the test's own, in memory, installed for its life.
#pragma once

#include <memory>

#include "history/History.h"

namespace test {

class ScopedHistory {
 public:
  ScopedHistory() : previous_(history::InstallHistory(history::HistoryStore::Open(":memory:"))) {}
  ~ScopedHistory() { history::InstallHistory(std::move(previous_)); }
  ScopedHistory(const ScopedHistory&) = delete;
  ScopedHistory& operator=(const ScopedHistory&) = delete;
  history::HistoryStore& store() { return *history::Installed(); }

 private:
  std::unique_ptr<history::HistoryStore> previous_;
};

}  // namespace test
