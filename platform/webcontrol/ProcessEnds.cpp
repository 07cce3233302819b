/*
 * Collects ended pages in burst_ until an idle callback closes the burst, numbers it and moves the
 * reload callbacks to ended_, where ReloadGroup finds them. Add first removes the page from both,
 * so a second report replaces the first.
 */
#include "platform/webcontrol/ProcessEnds.h"

#include <glib.h>

#include <algorithm>

namespace platform {

ProcessEnds& ProcessEnds::Get() {
  static ProcessEnds* ends = new ProcessEnds();  // lives until the program ends
  return *ends;
}

void ProcessEnds::Add(const void* page, std::function<void(int, int)> show,
                      std::function<void()> reload) {
  Remove(page);
  burst_.push_back({page, std::move(show), std::move(reload)});
  if (!idle_) {
    idle_ =
        g_idle_add_once([](gpointer self) { static_cast<ProcessEnds*>(self)->CloseBurst(); }, this);
  }
}

void ProcessEnds::CloseBurst() {
  // Reset first, so that a page added during a show callback schedules a burst of its own.
  idle_ = 0;
  std::vector<Waiting> burst;
  burst.swap(burst_);
  int group = next_group_++;
  int others = static_cast<int>(burst.size()) - 1;
  // All are entered before any is shown, so a show callback finds its group whole.
  for (Waiting& w : burst) ended_[w.page] = {group, std::move(w.reload)};
  for (Waiting& w : burst) {
    // A page may have gone while an earlier one was shown.
    if (ended_.count(w.page)) w.show(group, others);
  }
}

void ProcessEnds::Remove(const void* page) {
  ended_.erase(page);
  burst_.erase(std::remove_if(burst_.begin(), burst_.end(),
                              [&](const Waiting& w) { return w.page == page; }),
               burst_.end());
}

void ProcessEnds::ReloadGroup(int group) {
  std::vector<std::function<void()>> reloads;
  for (auto it = ended_.begin(); it != ended_.end();) {
    if (it->second.group == group) {
      reloads.push_back(std::move(it->second.reload));
      it = ended_.erase(it);
    } else {
      ++it;
    }
  }
  // Run after the walk, since a reload may call Remove and change the map.
  for (auto& reload : reloads) reload();
}

}  // namespace platform
