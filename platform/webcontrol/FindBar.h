// The find bar under a page: a text entry, next and previous buttons, a
// match-case toggle, the number of matches and a close button. It drives
// the view's find controller, which searches frames too.
#pragma once

#include <gtkmm.h>
#include <webkit2/webkit2.h>

#include <string>

#include "platform/I18n.h"

namespace platform {

class FindBar : public Gtk::Box {
 public:
  // `view` must outlive the bar.
  explicit FindBar(WebKitWebView* view);
  ~FindBar() override;

  // Shows the bar with the focus in the entry, its text selected.
  void Open();
  // Hides it and clears the highlighted matches.
  void Close();
  // The page has gone: what was counted on it goes too, and the next
  // search starts over on the new one.
  void PageChanged();

  Gtk::Entry& entry() { return entry_; }
  // "N 个匹配", "找不到 ..." or "".
  std::string status() const { return status_.get_text(); }

 private:
  void Search(bool backwards);
  WebKitFindOptions Options() const;
  static void OnFailed(WebKitFindController*, gpointer self);
  static void OnCounted(WebKitFindController*, guint count, gpointer self);
  void ShowNotFound();

  WebKitWebView* view_;
  WebKitFindController* finder_;
  Gtk::Label caption_{_("查找：")};
  Gtk::Entry entry_;
  Gtk::Button previous_{_("上一个")};
  Gtk::Button next_{_("下一个")};
  Gtk::CheckButton match_case_{_("区分大小写")};
  Gtk::Label status_;
  Gtk::Button close_{_("关闭")};
  // What the find controller searches for now, and how.
  std::string searched_;
  bool searched_match_case_ = false;
};

}  // namespace platform
