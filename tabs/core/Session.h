// The session in the store: the open tabs (address and title, in order,
// and which is current), the tabs closed lately (with their place and their
// back and forward list), and whether the program is running. A start that
// finds the program marked running knows the last run ended without
// closing its window (a crash or a kill) and offers its tabs back.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "tabs/core/Tab.h"

namespace session {

// The open tabs as last written.
struct Saved {
  std::vector<CTab::Snapshot> tabs;  // address and title only
  int current = -1;
  bool operator==(const Saved&) const = default;
};

// A closed tab: what it showed and the place it had in the strip.
struct ClosedTab {
  CTab::Snapshot tab;  // address, title and history
  int position = 0;
};

// The key below HKEY_CURRENT_USER that holds the session.
constexpr const char* kKey = "Software\\Vextramo\\Session";

// Replaces the stored session and closed tabs, in one transaction. Answers
// the store's first failure (0 when written); with Wait::kNo a store another
// process holds answers kBusy at once.
long Write(platform::Registry& store, const Saved& saved, const std::deque<ClosedTab>& closed,
           platform::Registry::Wait wait = platform::Registry::Wait::kUpToTimeout);
// What Write stored; empty when nothing is.
Saved ReadSaved(platform::Registry& store);
std::deque<ClosedTab> ReadClosed(platform::Registry& store);
// The running marker: set at start, cleared when the window closes.
long SetRunning(platform::Registry& store, bool running);
bool WasRunning(platform::Registry& store);

}  // namespace session
