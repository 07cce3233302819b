#include "tabs/GroupOpener.h"

#include <chrono>

namespace {

// A slice ends after this long, so the window draws and answers between
// slices.
constexpr auto kSlice = std::chrono::milliseconds(12);

}  // namespace

CGroupOpener::CGroupOpener(CBrowserTabCtrl& strip) : strip_(strip) {}

CGroupOpener::~CGroupOpener() { idle_.disconnect(); }

void CGroupOpener::CloseAllTabs() { Queue({Step::kCloseAll, "", ""}); }

void CGroupOpener::OpenTab(const std::string& caption, const std::string& address) {
  Queue({Step::kOpen, caption, address});
}

void CGroupOpener::CloseFirstTab() { Queue({Step::kCloseFirst, "", ""}); }

void CGroupOpener::Queue(Step step) {
  steps_.push_back(std::move(step));
  if (!idle_.connected())
    idle_ = Glib::signal_idle().connect(sigc::mem_fun(*this, &CGroupOpener::Slice));
}

void CGroupOpener::Run() {
  idle_.disconnect();
  if (Slice()) idle_ = Glib::signal_idle().connect(sigc::mem_fun(*this, &CGroupOpener::Slice));
}

bool CGroupOpener::Slice() {
  auto until = std::chrono::steady_clock::now() + kSlice;
  while (busy() && std::chrono::steady_clock::now() < until) {
    if (!before_.empty()) {
      OpenBefore(before_.front());
      before_.pop_front();
      continue;
    }
    Step step = std::move(steps_.front());
    steps_.pop_front();
    switch (step.kind) {
      case Step::kCloseAll:
        strip_.CloseAllTabs();
        break;
      case Step::kCloseFirst:
        strip_.CloseFirstTab();
        break;
      case Step::kOpen:
        steps_.push_front(std::move(step));
        StartOpening();
        break;
    }
  }
  if (busy()) return true;
  Finish();
  return false;
}

void CGroupOpener::StartOpening() {
  std::deque<Step> items;
  while (!steps_.empty() && steps_.front().kind == Step::kOpen) {
    items.push_back(std::move(steps_.front()));
    steps_.pop_front();
  }
  // When the group takes the place of the open tabs, the start tab that
  // closing them left goes once the group's current tab is there, so it
  // holds no place the group needs.
  bool drop_start = !steps_.empty() && steps_.front().kind == Step::kCloseFirst;
  // The items past the limit are left out; the last one that fits ends
  // current.
  size_t room = static_cast<size_t>(CTabStripModel::kMaxTabs - strip_.tab_count() +
                                    (drop_start && strip_.tab_count() > 0 ? 1 : 0));
  if (items.size() > room) {
    not_opened_ += static_cast<int>(items.size() - room);
    items.resize(room);
  }
  if (items.empty()) return;
  Step last = std::move(items.back());
  items.pop_back();
  lazy_ = CBrowserTabCtrl::LoadsWhenShown();
  strip_.AddTab(last.caption, last.address, true);
  current_id_ = strip_.model().current_tab()->id();
  if (drop_start) {
    steps_.pop_front();
    strip_.CloseFirstTab();
  }
  before_ = std::move(items);
}

void CGroupOpener::OpenBefore(const Step& step) {
  CTabStripModel& model = strip_.model();
  if (model.full()) {
    ++not_opened_;
    return;
  }
  // Just before the group's current tab, or right of the current tab when
  // the user has closed that one meanwhile.
  int at = model.IndexOfId(current_id_);
  if (at < 0) at = model.InsertPosition();
  model.set_lazy(lazy_);
  model.Insert(std::make_unique<CTab>(step.caption, step.address), at, false);
}

void CGroupOpener::Finish() {
  current_id_ = 0;
  if (not_opened_ > 0) {
    int left_out = not_opened_;
    not_opened_ = 0;
    strip_.TellLimit(left_out);
  }
  done_.emit();
}
