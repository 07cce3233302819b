// Keeps the session: watches the tab model and writes its tabs to the store
// (through a writer, so tests can look at each write), at most once a second
// while the tabs change and at once after a close; nothing runs while
// nothing changes. It also keeps the tabs closed lately, newest first, so
// they can be opened again at their old place.
#pragma once

#include <sigc++/sigc++.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "tabs/core/Session.h"
#include "tabs/core/TabStripModel.h"

class CSessionKeeper : public sigc::trackable {
 public:
  static constexpr int kIntervalMs = 1000;
  static constexpr size_t kMaxClosed = 25;

  // What the keeper needs of the main loop: one pending call at a time.
  class Timer {
   public:
    virtual ~Timer() = default;
    // Calls `fire` once after `ms` milliseconds, in place of any call pending.
    virtual void Start(int ms, std::function<void()> fire) = 0;
    virtual void Cancel() = 0;
    virtual bool pending() const = 0;
    // A monotonic clock in milliseconds.
    virtual int64_t Now() const = 0;
  };
  // Answers whether the tabs were written; when they were not (the store was
  // busy), the keeper writes again a second later.
  using Writer = std::function<bool(const session::Saved&, const std::deque<session::ClosedTab>&)>;

  CSessionKeeper(CTabStripModel& model, std::unique_ptr<Timer> timer, Writer writer);
  ~CSessionKeeper();
  CSessionKeeper(const CSessionKeeper&) = delete;
  CSessionKeeper& operator=(const CSessionKeeper&) = delete;

  // Starts watching the model, with the closed tabs a former run left.
  void Start(std::deque<session::ClosedTab> closed);
  // Writes what is not written yet, now.
  void Flush();
  // Writes what the model holds now, also when it has not changed since the
  // last write (the writer would keep something else now).
  void Rewrite() { Write(); }
  // Writes what is not written yet and stops watching: the tabs closed
  // after this (the window going) are no session's.
  void Stop();
  bool watching() const { return !connections_.empty(); }

  // What the model holds now, as the store keeps it.
  session::Saved Current() const;

  // The tabs closed lately, newest first.
  const std::deque<session::ClosedTab>& closed() const { return closed_; }
  // Takes closed tab `index` out of the list to open it again; false when
  // there is none.
  bool TakeClosed(size_t index, session::ClosedTab* out);
  // The next close of tab `id` is no close of the user's (a start tab that
  // restored tabs replace): it is not listed.
  void Unlisted(unsigned id) { unlisted_ = id; }
  sigc::signal<void()>& signal_closed_changed() { return closed_changed_; }

 private:
  void OnChange();
  void OnRemoved(int index, CTab& tab);
  void Write();

  CTabStripModel& model_;
  std::unique_ptr<Timer> timer_;
  Writer writer_;
  std::vector<sigc::connection> connections_;
  std::deque<session::ClosedTab> closed_;
  unsigned unlisted_ = 0;
  bool dirty_ = false;
  int64_t last_write_ = 0;
  bool written_ = false;
  sigc::signal<void()> closed_changed_;
};
