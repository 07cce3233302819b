// The tab strip without widgets: it owns the tabs and makes every decision
// of the strip's rules. Where a new tab goes, which tab is current after
// each kind of close, keep-one, next and previous, the limit of 470 tabs,
// the context tab, the reuse of a blank tab, captions under the width rule,
// and which tabs load when. The strip's widget observes the model through
// its signals and draws what it says; pages are made by a factory the
// widget installs, so the model's tests run without a display.
#pragma once

#include <sigc++/sigc++.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/I18n.h"
#include "tabs/core/Tab.h"

class CTabStripModel {
 public:
  static constexpr int kMaxTabs = 470;

  // Why a tab gets its page: it is shown, it loads in the background (the
  // load-everything setting, Refresh All), or it receives a window a page
  // asked for (its page then takes that window's control instead of making
  // one of its own).
  enum class LoadReason { kShown, kBackground, kWindow };
  using PageFactory = std::function<std::unique_ptr<CTabPage>(CTab&, LoadReason)>;

  CTabStripModel();
  ~CTabStripModel();
  CTabStripModel(const CTabStripModel&) = delete;
  CTabStripModel& operator=(const CTabStripModel&) = delete;

  void SetPageFactory(PageFactory factory) { factory_ = std::move(factory); }
  // The clock by which the model tells how long a tab has been hidden (the
  // steady clock unless a test sets another).
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  void SetClock(Clock clock) { clock_ = std::move(clock); }
  // The caption width setting, asked for each caption (30 when not set).
  void SetCaptionWidth(std::function<int()> width) { width_ = std::move(width); }
  // Whether tabs opened in the background stay unloaded until first shown.
  void set_lazy(bool lazy) { lazy_ = lazy; }
  bool lazy() const { return lazy_; }

  int count() const { return static_cast<int>(tabs_.size()); }
  bool full() const { return count() >= kMaxTabs; }
  // Tab `index`, or null when there is none.
  CTab* tab(int index) const;
  int IndexOf(const CTab* tab) const;
  int IndexOfId(unsigned id) const;

  // The current tab, -1 while the strip is empty. The current tab is
  // always loaded.
  int current() const { return current_; }
  CTab* current_tab() const { return tab(current_); }
  // The tab the context menu was last opened on; count() or more names no tab.
  int context() const { return context_; }
  void set_context(int index) { context_ = index; }
  bool context_is_tab() const { return context_ >= 0 && context_ < count(); }
  CTab* context_tab() const { return context_is_tab() ? tab(context_) : nullptr; }

  // Where a new tab goes: right of the current one (0 in an empty strip).
  int InsertPosition() const { return current_ + 1; }
  // A new tab right of the current one. With `select` it loads and becomes
  // current; without, it stays unloaded when the model is lazy, else loads
  // in the background. Returns its index, or -1 at the limit.
  int Add(const std::string& creation_caption, const std::string& address, bool select);
  // Puts `tab` at `at`, loading it in the background when `load` (or when
  // the model is not lazy). Returns `at`, or -1 at the limit.
  int Insert(std::unique_ptr<CTab> tab, int at, bool load);
  // Navigates the first tab showing "about:blank" to `address` and makes
  // it current; -1 when there is none.
  int OpenInBlankTab(const std::string& address);
  // The tab that receives a window a page asked for, loaded for it: a
  // blank tab, which becomes current, else a new tab in the background:
  // after the current tab, or after the window it opened last while it has
  // stayed current, so that its windows stand in the order opened.
  // -1 at the limit: the window is refused, never given another tab's page.
  int OpenNewWindowTab();
  // A link the user opens in a new tab (the middle button, or Ctrl with
  // the left one): a tab in the background, placed as the windows of the
  // current tab are, unloaded until first shown when the model is lazy.
  // -1 at the limit.
  int OpenLinkTab(const std::string& address);

  // Makes tab `index` current, loading it first when it is unloaded.
  void Select(int index);
  // The next and previous tab, wrapping around; their page reports its address.
  void SelectNext();
  void SelectPrevious();
  int Next() const { return count() == 0 ? -1 : (current_ + 1) % count(); }
  int Previous() const { return count() == 0 ? -1 : (current_ <= 0 ? count() - 1 : current_ - 1); }
  // Tab number `n` as the keys count them: 1 to 8 are the first eight
  // tabs, 9 is the last; -1 when there is no such tab.
  int ByNumber(int n) const {
    if (n == 9) return count() - 1;
    return n >= 1 && n < 9 && n <= count() ? n - 1 : -1;
  }
  void SelectNumber(int n) {
    int index = ByNumber(n);
    if (index < 0 || index == current_) return;
    Select(index);
    NotifyCurrent();
  }

  // The close rules. Closing the last tab leaves the strip empty, which the
  // strip answers by opening a start tab (signal_empty).
  // The current tab goes; its left neighbour (tab 0 for the first) becomes current.
  void CloseCurrent();
  // The context tab goes; its left neighbour becomes current, also when
  // another tab was current. Nothing when the context index names no tab.
  void CloseContext();
  // The tab with `id` goes by the context rule (a page asked to close).
  void CloseById(unsigned id);
  void CloseAll();
  // The ids of the tabs open now, in order.
  std::vector<unsigned> TabIds() const;
  // Closes the tabs with these ids, as CloseAll when they are all the tabs
  // there are. Tabs opened since the ids were taken (an address handed
  // over while the user was asked) stay; the last of them becomes current
  // when the current tab went.
  void CloseTabsOf(const std::vector<unsigned>& ids);
  void CloseAllButCurrent();
  void CloseAllButContext();
  // Tab 0 goes when there are two or more; the last tab becomes current.
  void CloseFirst();
  // Only tab `index` stays, as tab 0, current, its caption cut anew.
  void KeepOnly(int index);

  // Tab `index` goes while another tab stays current (a start tab that
  // restored tabs take the place of, a tab closed with the middle button).
  // Nothing for the current tab.
  void Discard(int index);

  // Tab `from` goes to place `to` (an index of the strip as it is), the
  // others closing up; the current and the context tab stay the same tabs.
  // Nothing when either index names no tab.
  void Move(int from, int to);
  // Where the tab at `index` stands after a move from `from` to `to`.
  static int IndexAfterMove(int index, int from, int to) {
    if (index == from) return to;
    if (from < index && index <= to) return index - 1;
    if (to <= index && index < from) return index + 1;
    return index;
  }

  // Loads an unloaded tab without making it current.
  void Load(int index, LoadReason reason);
  // Unloads a tab that is not current, keeping its place and what it showed.
  void Unload(int index);
  // Unloads every tab that has not been current for at least `min_hidden`,
  // as memory runs short: a loaded tab, not the current one, whose page is
  // neither loading nor playing sound and has an address to load again (a
  // window a page opened and that never went anywhere has none). What a
  // page holds beyond its back and forward list, such as a form being
  // filled in, cannot be told and is not weighed. Returns how many tabs
  // were unloaded.
  int UnloadHidden(std::chrono::steady_clock::duration min_hidden);

  // The caption of `tab` for a title under the width rule.
  void SetTabCaption(CTab& tab, const std::string& text);

  // Observers. Each is told after the change; a removed tab is told about
  // while it still exists, then destroyed.
  sigc::signal<void(int)>& signal_inserted() { return inserted_; }
  sigc::signal<void(int, CTab&)>& signal_removed() { return removed_; }
  sigc::signal<void(int)>& signal_current_changed() { return current_changed_; }
  sigc::signal<void(int)>& signal_loaded() { return loaded_; }
  sigc::signal<void(int)>& signal_unloaded() { return unloaded_; }
  sigc::signal<void()>& signal_empty() { return empty_; }
  // A tab moved from the first index to the second.
  sigc::signal<void(int, int)>& signal_moved() { return moved_; }
  // What a tab shows changed (its page's address or title).
  sigc::signal<void(int)>& signal_tab_changed() { return tab_changed_; }
  void NotifyTabChanged(unsigned id) {
    if (int index = IndexOfId(id); index >= 0) tab_changed_.emit(index);
  }

  // The rules that need no strip.
  // The caption for a title under the width setting: four blanks and the
  // title; a title of width + 4 bytes or more (code page 936) keeps its first
  // width + 1 bytes, never cutting a character, followed by "...".
  static std::string Caption(const std::string& title, int width);
  // The caption of a loaded tab whose page has not reported a title yet.
  static constexpr const char* kLoadingCaption = N_("    正在载入...");
  // What the start tab opens: the command-line address when there is one,
  // otherwise by the start-up setting ("0" the product's site, "1" and "2"
  // "about:blank", "3" too when there are no tabs to restore, anything else
  // nothing).
  static std::string StartAddress(const std::string& command_line, const std::string& startup,
                                  const std::string& product_site);
  // The tab that becomes current when tab k has been closed.
  static int AfterClose(int k) { return k > 0 ? k - 1 : 0; }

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
  // A tab draws at most this many bytes (code page 936) of its caption.
  static constexpr int kMaxDrawnChars = 63;
  static std::string DrawnCaption(const std::string& caption);

 private:
  int Width() const { return width_ ? width_() : 30; }
  std::chrono::steady_clock::time_point Now() const {
    return clock_ ? clock_() : std::chrono::steady_clock::now();
  }
  bool IsBlank(const CTab& tab) const { return tab.address() == "about:blank"; }
  // Puts a tab at `at`, captioned, and loads it now for `reason` when `load`.
  int Place(std::unique_ptr<CTab> tab, int at, bool load, LoadReason reason);
  // Places a tab the current one opened: after it and the tabs it opened
  // before while it has stayed current.
  int PlaceOpened(std::unique_ptr<CTab> tab, bool load, LoadReason reason);
  // Takes tab k out and destroys it; the current index follows it.
  void Remove(int k);
  // Removes the only tab; the strip starts over.
  void RemoveLast();
  // Makes a loaded tab current and tells the pages which is.
  void MakeCurrent(int index);
  void NotifyCurrent();

  std::vector<std::unique_ptr<CTab>> tabs_;
  int current_ = -1;
  int context_ = 0;
  bool lazy_ = true;
  // The current tab whose page opened the last window tab (0 once another
  // tab has become current), and the window tabs it opened since.
  unsigned window_opener_ = 0;
  std::vector<unsigned> window_tabs_;
  PageFactory factory_;
  Clock clock_;
  std::function<int()> width_;
  sigc::signal<void(int)> inserted_;
  sigc::signal<void(int, CTab&)> removed_;
  sigc::signal<void(int)> current_changed_;
  sigc::signal<void(int)> loaded_;
  sigc::signal<void(int)> unloaded_;
  sigc::signal<void()> empty_;
  sigc::signal<void(int, int)> moved_;
  sigc::signal<void(int)> tab_changed_;
};
