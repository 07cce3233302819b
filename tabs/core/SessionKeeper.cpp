#include "tabs/core/SessionKeeper.h"

#include <algorithm>

namespace {

// A tab that shows nothing worth having again.
bool IsBlank(const std::string& address) { return address.empty() || address == "about:blank"; }

}  // namespace

CSessionKeeper::CSessionKeeper(CTabStripModel& model, std::unique_ptr<Timer> timer, Writer writer)
    : model_(model), timer_(std::move(timer)), writer_(std::move(writer)) {}

CSessionKeeper::~CSessionKeeper() {
  for (auto& c : connections_) c.disconnect();
  timer_->Cancel();
}

void CSessionKeeper::Start(std::deque<session::ClosedTab> closed) {
  if (watching()) return;
  closed_ = std::move(closed);
  if (closed_.size() > kMaxClosed) closed_.resize(kMaxClosed);
  auto change = [this](int) { OnChange(); };
  connections_ = {
      model_.signal_inserted().connect(change),
      model_.signal_current_changed().connect(change),
      model_.signal_tab_changed().connect(change),
      model_.signal_removed().connect(sigc::mem_fun(*this, &CSessionKeeper::OnRemoved)),
      model_.signal_moved().connect([this](int, int) { OnChange(); }),
  };
  // The tabs there are now are the session from the start.
  OnChange();
}

void CSessionKeeper::Stop() {
  Flush();
  // A last write that failed is not tried again: nothing is watched now.
  timer_->Cancel();
  for (auto& c : connections_) c.disconnect();
  connections_.clear();
}

void CSessionKeeper::Flush() {
  if (dirty_) Write();
}

void CSessionKeeper::OnChange() {
  dirty_ = true;
  if (timer_->pending()) return;
  // The first change after a quiet time waits out the rest of the second
  // since the last write, so a stream of changes writes once a second.
  int64_t since = timer_->Now() - last_write_;
  int wait = !written_ || since >= kIntervalMs ? kIntervalMs : int(kIntervalMs - since);
  timer_->Start(wait, [this] { Write(); });
}

void CSessionKeeper::OnRemoved(int index, CTab& tab) {
  CTab::Snapshot shown = tab.snapshot();
  if (tab.id() == unlisted_) {
    unlisted_ = 0;
  } else if (!IsBlank(shown.address)) {
    shown.icon.clear();
    shown.scroll_y = 0;
    closed_.push_front({std::move(shown), index});
    if (closed_.size() > kMaxClosed) closed_.pop_back();
    closed_changed_.emit();
  }
  // A close is written at once; the closes of one step (closing all) as one.
  dirty_ = true;
  timer_->Start(0, [this] { Write(); });
}

bool CSessionKeeper::TakeClosed(size_t index, session::ClosedTab* out) {
  if (index >= closed_.size()) return false;
  *out = std::move(closed_[index]);
  closed_.erase(closed_.begin() + static_cast<long>(index));
  closed_changed_.emit();
  dirty_ = true;
  if (watching()) OnChange();
  return true;
}

session::Saved CSessionKeeper::Current() const {
  session::Saved saved;
  for (int i = 0; i < model_.count(); ++i) {
    CTab::Snapshot shown = model_.tab(i)->snapshot();
    // A tab that has no address yet (one waiting for a window) is not kept.
    if (shown.address.empty()) continue;
    if (i == model_.current()) saved.current = static_cast<int>(saved.tabs.size());
    saved.tabs.push_back({shown.address, shown.title, "", 0, ""});
  }
  if (saved.current < 0 && !saved.tabs.empty()) saved.current = 0;
  return saved;
}

void CSessionKeeper::Write() {
  timer_->Cancel();
  dirty_ = false;
  written_ = true;
  last_write_ = timer_->Now();
  if (writer_(Current(), closed_)) return;
  // Not written: what the store holds is still the older session, so it is
  // written again once the interval is over, changed or not.
  dirty_ = true;
  if (watching()) timer_->Start(kIntervalMs, [this] { Write(); });
}
