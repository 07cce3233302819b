// The tab strip's bookkeeping without widgets: which page belongs to which
// tab, which tab is current, the context tab, and the rules for captions,
// start addresses and the tab that becomes current after a close.
#pragma once

#include <string>
#include <vector>

class CBrowserPageDlg;

class CTabStripModel {
 public:
  static constexpr int kMaxTabs = 470;

  int count() const { return static_cast<int>(pages_.size()); }
  bool full() const { return count() >= kMaxTabs; }
  CBrowserPageDlg* page(int index) const {
    return index >= 0 && index < count() ? pages_[index] : nullptr;
  }
  int IndexOf(const CBrowserPageDlg* page) const;

  // The current tab, -1 while the strip is empty.
  int current() const { return current_; }
  void set_current(int index) { current_ = index; }
  // The tab the context menu was last opened on; count() or more names no tab.
  int context() const { return context_; }
  void set_context(int index) { context_ = index; }
  bool context_is_tab() const { return context_ >= 0 && context_ < count(); }

  // Inserts a page right of the current tab and returns its index; the
  // current tab does not change.
  int Insert(CBrowserPageDlg* page);
  // Takes tab k out and returns its page. The current index is left for the
  // caller to set.
  CBrowserPageDlg* Remove(int k);
  // Moves the page of tab k to tab 0, and tab 0's page to tab k.
  void SwapWithFirst(int k);

  // The tab that becomes current when tab k has been closed.
  static int AfterClose(int k) { return k > 0 ? k - 1 : 0; }
  int Next() const { return count() == 0 ? -1 : (current_ + 1) % count(); }
  int Previous() const { return count() == 0 ? -1 : (current_ <= 0 ? count() - 1 : current_ - 1); }

  // The caption for a title under the width setting: four blanks and the
  // title; a title of width + 4 bytes or more (code page 936) keeps its first
  // width + 1 bytes, never cutting a character, followed by "...".
  static std::string Caption(const std::string& title, int width);
  // The caption of a tab whose page has not reported a title yet.
  static constexpr const char* kLoadingCaption = "    正在载入...";
  // What the start tab opens: the command-line address when there is one,
  // otherwise by the start-up setting ("0" the product's site, "1" and "2"
  // "about:blank", anything else nothing).
  static std::string StartAddress(const std::string& command_line, const std::string& startup,
                                  const std::string& product_site);

  // The horizontal extent of one tab in the strip, in strip coordinates.
  struct TabSpan {
    int left;
    int right;
  };
  // The tab the right button names at x: the first tab with left < x <
  // right. The vertical position does not count, so a click on a tab's lower
  // edge names that tab; when no tab matches (right of the last tab, or on
  // the line between two tabs) the result is the tab count, which names no tab.
  static int ContextIndexAt(const std::vector<TabSpan>& tabs, int x);

  // The busy lamp drawn on each tab, relative to the tab's rectangle: red
  // while its page loads, green otherwise; the selected tab's lamp sits in a
  // sunken frame one pixel wider on each side.
  struct Rect {
    int left, top, right, bottom;  // right and bottom are exclusive
  };
  static constexpr Rect kLamp{5, 8, 14, 13};
  static constexpr Rect kLampFrame{4, 7, 15, 14};
  struct Rgb {
    int r, g, b;
  };
  static constexpr Rgb kBusyLamp{255, 0, 0};
  static constexpr Rgb kIdleLamp{0, 200, 10};
  // The caption colour of the tab under the pointer.
  static constexpr Rgb kHoverText{0, 0, 255};
  // A tab draws at most this many bytes (code page 936) of its caption.
  static constexpr int kMaxDrawnChars = 63;
  static std::string DrawnCaption(const std::string& caption);

  // The tab drawn in the hover colour; -1 when none.
  int hover() const { return hover_; }
  void set_hover(int index) { hover_ = index; }

 private:
  std::vector<CBrowserPageDlg*> pages_;
  int current_ = -1;
  int context_ = 0;
  int hover_ = -1;
};
