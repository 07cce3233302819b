// Opens the pages of a tab group in the tab strip. OpenGroup asks for its
// steps (close all tabs, open a tab per item, close the first tab); the
// opener carries them out in slices of idle time, so the window answers
// while a large group opens. The item that ends current is opened first and
// loads; the others are put before it and wait to be shown (unless the
// setting says to load every tab). Items past the tab limit are left out,
// and the user is told once how many.
#pragma once

#include <gtkmm.h>

#include <deque>
#include <string>

#include "groups/GroupStore.h"
#include "tabs/BrowserTabCtrl.h"

class CGroupOpener : public groups::GroupTabTarget, public sigc::trackable {
 public:
  explicit CGroupOpener(CBrowserTabCtrl& strip);
  ~CGroupOpener() override;

  // What OpenGroup asks for, queued; carried out by Run, or at the next
  // idle moment when nobody calls it.
  void CloseAllTabs() override;
  void OpenTab(const std::string& caption, const std::string& address) override;
  void CloseFirstTab() override;

  // Carries out one slice of what is queued now, the rest in idle time.
  void Run();
  // Whether steps are still waiting.
  bool busy() const { return !steps_.empty() || !before_.empty(); }
  // Every step queued so far has been carried out.
  sigc::signal<void()>& signal_done() { return done_; }

 private:
  struct Step {
    enum Kind { kCloseAll, kOpen, kCloseFirst } kind;
    std::string caption;
    std::string address;
  };

  void Queue(Step step);
  // Carries out steps for a few milliseconds; true while some remain.
  bool Slice();
  // The items opened one after the other from the front of the queue: the
  // last that fits opens first, as the current tab.
  void StartOpening();
  // The next item goes just before the tab that ends current.
  void OpenBefore(const Step& step);
  void Finish();

  CBrowserTabCtrl& strip_;
  std::deque<Step> steps_;
  // Items of the group being opened that go before its current tab.
  std::deque<Step> before_;
  unsigned current_id_ = 0;
  // The load setting as it was when the group began to open.
  bool lazy_ = true;
  int not_opened_ = 0;
  sigc::connection idle_;
  sigc::signal<void()> done_;
};
