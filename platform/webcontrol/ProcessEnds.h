// Gathers the pages whose web process ended together, so that each crash
// page can say how many other tabs went with it and reload them all on
// request. The engine tells every page of a process about its end in one go
// (inside the same main-loop dispatch, within the very call that stops a
// process), so the pages told before the loop is next idle form one group.
#pragma once

#include <functional>
#include <map>
#include <vector>

namespace platform {

class ProcessEnds {
 public:
  static ProcessEnds& Get();

  // The process of `page` ended. Once its group is complete, `show` is
  // called with the group's number and how many other pages are in it;
  // `reload` is what ReloadGroup calls for this page.
  void Add(const void* page, std::function<void(int group, int others)> show,
           std::function<void()> reload);
  // `page` is gone or has been loaded again: it leaves its group.
  void Remove(const void* page);
  // Reloads every page of `group` that still shows its crash page.
  void ReloadGroup(int group);

 private:
  ProcessEnds() = default;
  void CloseBurst();

  struct Waiting {
    const void* page;
    std::function<void(int, int)> show;
    std::function<void()> reload;
  };
  std::vector<Waiting> burst_;
  unsigned idle_ = 0;
  int next_group_ = 1;
  struct Ended {
    int group;
    std::function<void()> reload;
  };
  std::map<const void*, Ended> ended_;
};

}  // namespace platform
