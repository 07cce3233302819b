/*
 * Keeps the strip's tabs in order, with the index of the current one, and tells observers of each
 * change by signals. New tabs go in through Place, which inserts, announces and then perhaps loads
 * them; tabs leave through Remove, which sets current_ to -1 when the current one goes, so its
 * callers select another unless the strip is empty. Pages come from factory_, by way of Load.
 * Select does not report the new page's address; the operations that need that call NotifyCurrent
 * after it.
 */
#include "tabs/core/TabStripModel.h"

#include <algorithm>

#include "platform/Gbk.h"
#include "platform/I18n.h"

CTabStripModel::CTabStripModel() = default;

// Observers hear of no removal while the model itself goes.
CTabStripModel::~CTabStripModel() { tabs_.clear(); }

// Null for an index out of range, -1 included, so callers use it as their range check.
CTab* CTabStripModel::tab(int index) const {
  return index >= 0 && index < count() ? tabs_[index].get() : nullptr;
}

int CTabStripModel::IndexOf(const CTab* tab) const {
  for (int i = 0; i < count(); ++i) {
    if (tabs_[i].get() == tab) return i;
  }
  return -1;
}

int CTabStripModel::IndexOfId(unsigned id) const {
  for (int i = 0; i < count(); ++i) {
    if (tabs_[i]->id() == id) return i;
  }
  return -1;
}

int CTabStripModel::Add(const std::string& creation_caption, const std::string& address,
                        bool select) {
  if (full()) return -1;
  int at = Place(std::make_unique<CTab>(creation_caption, address), InsertPosition(),
                 select || !lazy_, select ? LoadReason::kShown : LoadReason::kBackground);
  if (select) Select(at);
  return at;
}

// When the strip is full the tab handed in is destroyed, since this call owns it. The new tab is
// not selected.
int CTabStripModel::Insert(std::unique_ptr<CTab> tab, int at, bool load) {
  if (full()) return -1;
  return Place(std::move(tab), std::clamp(at, 0, count()), load || !lazy_, LoadReason::kBackground);
}

int CTabStripModel::Place(std::unique_ptr<CTab> tab, int at, bool load, LoadReason reason) {
  CTab& placed = *tab;
  // A tab that loads now waits for its page's title; one that waits to be
  // shown is captioned with what it knows.
  if (load) {
    placed.SetCaption(_(kLoadingCaption));
  } else {
    CTab::Snapshot known = placed.snapshot();
    placed.SetCaption(Caption(known.title.empty() ? known.address : known.title, Width()));
  }
  placed.set_hidden_since(Now());
  tabs_.insert(tabs_.begin() + at, std::move(tab));
  // Inserting at 2 moves a current tab at 2 to 3, while inserting at 3 leaves it. This comes
  // before the signal so that observers see an index that fits the list.
  if (current_ >= at) ++current_;
  inserted_.emit(at);
  if (load) Load(at, reason);
  return at;
}

int CTabStripModel::OpenInBlankTab(const std::string& address) {
  for (int i = 0; i < count(); ++i) {
    CTab& tab = *tabs_[i];
    if (!IsBlank(tab)) continue;
    if (tab.loaded()) {
      tab.page()->Open(address);
    } else {
      // The address must be stored before Select, which loads the tab from it.
      tab.SetStoredAddress(address);
    }
    Select(i);
    return i;
  }
  return -1;
}

int CTabStripModel::OpenNewWindowTab() {
  for (int i = 0; i < count(); ++i) {
    CTab& tab = *tabs_[i];
    if (!IsBlank(tab)) continue;
    if (!tab.loaded()) {
      tab.SetStoredAddress("");
      // Loaded here because Select would load it with kShown instead of kWindow.
      Load(i, LoadReason::kWindow);
    }
    Select(i);
    return i;
  }
  if (full()) return -1;
  return PlaceOpened(std::make_unique<CTab>("Looding...", ""), true, LoadReason::kWindow);
}

int CTabStripModel::OpenLinkTab(const std::string& address) {
  if (full()) return -1;
  return PlaceOpened(std::make_unique<CTab>("", address), !lazy_, LoadReason::kBackground);
}

int CTabStripModel::PlaceOpened(std::unique_ptr<CTab> tab, bool load, LoadReason reason) {
  // Tabs the current tab opens one after another line up after it in the
  // order they were opened, while it stays current.
  int at = InsertPosition();
  CTab* opener = current_tab();
  // MakeCurrent resets window_opener_ to 0, so leaving the opener and coming back starts a new
  // group.
  if (!opener || opener->id() != window_opener_) window_tabs_.clear();
  // If InsertPosition gives 3 and earlier tabs of the group stand at 3 and 4, the new one goes to
  // 5. A group tab closed since gives -1 + 1 = 0 and does not count.
  for (unsigned id : window_tabs_) at = std::max(at, IndexOfId(id) + 1);
  int index = Place(std::move(tab), at, load, reason);
  if (index >= 0 && opener) {
    window_opener_ = opener->id();
    window_tabs_.push_back(tabs_[index]->id());
  }
  return index;
}

void CTabStripModel::Select(int index) {
  CTab* tab = this->tab(index);
  if (!tab) return;
  // Also runs for a tab that is current but unloaded, where MakeCurrent then returns at once.
  if (!tab->loaded()) Load(index, LoadReason::kShown);
  MakeCurrent(index);
}

void CTabStripModel::MakeCurrent(int index) {
  if (index == current_) return;
  if (current_ < 0) {
    // Pages loaded while no tab was current took themselves for it.
    for (int i = 0; i < count(); ++i) {
      if (CTabPage* page = tabs_[i]->page()) page->SetCurrent(i == index);
    }
  } else {
    // The old page stops being current before the new one starts, so the two do not both report
    // their address and progress.
    CTab* old = current_tab();
    old->set_hidden_since(Now());
    if (old->loaded()) old->page()->SetCurrent(false);
  }
  current_ = index;
  window_opener_ = 0;
  if (CTab* now = current_tab(); now && now->loaded()) now->page()->SetCurrent(true);
  current_changed_.emit(index);
}

void CTabStripModel::NotifyCurrent() {
  if (CTab* tab = current_tab(); tab && tab->loaded()) tab->page()->NotifyAddress();
}

void CTabStripModel::SelectNext() {
  if (count() == 0) return;
  Select(Next());
  NotifyCurrent();
}

void CTabStripModel::SelectPrevious() {
  if (count() == 0) return;
  Select(Previous());
  NotifyCurrent();
}

// `k` must be a valid index; it is not checked. The tab lives until the signal has run, so
// observers can still take its snapshot, though `k` no longer names it in the strip. Removing 1
// moves a current tab at 3 to 2.
void CTabStripModel::Remove(int k) {
  std::unique_ptr<CTab> tab = std::move(tabs_[k]);
  tabs_.erase(tabs_.begin() + k);
  if (current_ == k) {
    current_ = -1;
  } else if (current_ > k) {
    --current_;
  }
  removed_.emit(k, *tab);
}

void CTabStripModel::RemoveLast() {
  Remove(0);
  empty_.emit();
}

void CTabStripModel::CloseCurrent() {
  // Copied because Remove resets current_ to -1.
  int k = current_;
  if (k < 0) return;
  if (count() == 1) return RemoveLast();
  Remove(k);
  Select(AfterClose(k));
  NotifyCurrent();
}

void CTabStripModel::CloseContext() {
  if (!context_is_tab()) return;
  int k = context_;
  if (count() == 1) return RemoveLast();
  Remove(k);
  Select(AfterClose(k));
  NotifyCurrent();
}

void CTabStripModel::CloseById(unsigned id) {
  int index = IndexOfId(id);
  if (index < 0) return;
  context_ = index;
  CloseContext();
}

// No tab is selected between the removals, so none is loaded just to be closed, and empty_ is sent
// once at the end.
void CTabStripModel::CloseAll() {
  if (count() == 0) return;
  while (count() > 0) Remove(count() - 1);
  empty_.emit();
}

std::vector<unsigned> CTabStripModel::TabIds() const {
  std::vector<unsigned> ids;
  ids.reserve(tabs_.size());
  for (const auto& t : tabs_) ids.push_back(t->id());
  return ids;
}

void CTabStripModel::CloseTabsOf(const std::vector<unsigned>& ids) {
  auto listed = [&](const CTab& t) { return std::find(ids.begin(), ids.end(), t.id()) != ids.end(); };
  // Closing the whole strip has to go through CloseAll, which sends empty_; the loop below does
  // not.
  if (std::all_of(tabs_.begin(), tabs_.end(), [&](const auto& t) { return listed(*t); })) {
    return CloseAll();
  }
  // Going backwards keeps the lower indices valid: to close 1 and 3, 3 goes first and 1 is still
  // in its place.
  for (int i = count() - 1; i >= 0; --i) {
    if (listed(*tabs_[i])) Remove(i);
  }
  if (current_ < 0) {
    Select(count() - 1);
    NotifyCurrent();
  }
}

void CTabStripModel::CloseAllButCurrent() {
  if (current_ >= 0) KeepOnly(current_);
}

void CTabStripModel::CloseAllButContext() {
  if (!context_is_tab()) return;
  // Selected first, so that the removals in KeepOnly never take the current tab.
  Select(context_);
  NotifyCurrent();
  KeepOnly(context_);
}

void CTabStripModel::KeepOnly(int index) {
  CTab* kept = tab(index);
  if (!kept) return;
  std::string text = kept->caption();
  for (int i = count() - 1; i >= 0; --i) {
    if (tabs_[i].get() != kept) Remove(i);
  }
  Select(0);
  // Caption puts four blanks in front again, so the old ones come off first or they would pile up:
  // "    News" becomes "News" and then "    News".
  size_t first = text.find_first_not_of(' ');
  SetTabCaption(*kept, first == std::string::npos ? std::string() : text.substr(first));
}

void CTabStripModel::CloseFirst() {
  if (count() < 2) return;
  Remove(0);
  Select(count() - 1);
  NotifyCurrent();
}

void CTabStripModel::Discard(int index) {
  if (!tab(index) || index == current_) return;
  Remove(index);
}

void CTabStripModel::Move(int from, int to) {
  if (!tab(from) || !tab(to) || from == to) return;
  std::unique_ptr<CTab> moving = std::move(tabs_[from]);
  tabs_.erase(tabs_.begin() + from);
  // `to` is the place after the tab was taken out: moving 0 to 2 in A B C D gives B C A D.
  tabs_.insert(tabs_.begin() + to, std::move(moving));
  current_ = IndexAfterMove(current_, from, to);
  if (context_is_tab()) context_ = IndexAfterMove(context_, from, to);
  moved_.emit(from, to);
}

void CTabStripModel::Load(int index, LoadReason reason) {
  CTab* tab = this->tab(index);
  if (!tab || tab->loaded() || !factory_) return;
  std::unique_ptr<CTabPage> page = factory_(*tab, reason);
  // Without a page the tab stays unloaded, and a later Select tries again.
  if (!page) return;
  // While no tab is current (the strip starting over), every page counts
  // as the current one.
  page->SetCurrent(index == current_ || current_ < 0);
  tab->AttachPage(std::move(page));
  loaded_.emit(index);
}

void CTabStripModel::Unload(int index) {
  CTab* tab = this->tab(index);
  if (!tab || !tab->loaded() || index == current_) return;
  // Held until the signal has run, so the page is destroyed only after observers have heard that
  // the tab is unloaded.
  std::unique_ptr<CTabPage> page = tab->DetachPage();
  unloaded_.emit(index);
}

int CTabStripModel::UnloadHidden(std::chrono::steady_clock::duration min_hidden) {
  auto now = Now();
  int unloaded = 0;
  for (int i = 0; i < count(); ++i) {
    CTab& tab = *tabs_[i];
    if (i == current_ || !tab.loaded() || tab.page()->IsBusy() || tab.page()->plays_sound()) {
      continue;
    }
    // A tab hidden for exactly min_hidden is unloaded. One without an address stays, as there
    // would be nothing to load again.
    if (now - tab.hidden_since() < min_hidden || tab.reload_address().empty()) continue;
    Unload(i);
    ++unloaded;
  }
  return unloaded;
}

void CTabStripModel::SetTabCaption(CTab& tab, const std::string& text) {
  tab.SetCaption(Caption(text, Width()));
}

std::string CTabStripModel::Caption(const std::string& title, int width) {
  // The caption buffer holds 499 bytes; a longer title is cut first, at a
  // character boundary.
  constexpr size_t kBuffer = 499 - 4;
  std::string text =
      platform::GbkLength(title) > kBuffer ? platform::CutToGbkBytes(title, kBuffer) : title;
  size_t w = static_cast<size_t>(std::max(width, 0));
  // With a width of 10, a text of 13 bytes is shown whole; one of 14 is cut to at most 11 plus
  // "...", so it takes no more than 14. The four blanks are not counted.
  if (platform::GbkLength(text) >= w + 4)
    return "    " + platform::CutToGbkBytes(text, w + 1) + "...";
  return "    " + text;
}

std::string CTabStripModel::StartAddress(const std::string& command_line,
                                         const std::string& startup,
                                         const std::string& product_site) {
  if (!command_line.empty()) return command_line;
  if (startup == "0") return product_site;
  // "3" restores the last tabs; when there are none, a blank tab stands in.
  if (startup == "1" || startup == "2" || startup == "3") return "about:blank";
  return "";
}

int CTabStripModel::ContextIndexAt(const std::vector<TabSpan>& tabs, int x) {
  for (size_t i = 0; i < tabs.size(); ++i) {
    // Both edges are outside: a span from 0 to 100 takes 1 to 99. A point in no span gives the
    // number of tabs, an index that names none.
    if (tabs[i].left < x && x < tabs[i].right) return static_cast<int>(i);
  }
  return static_cast<int>(tabs.size());
}

std::string CTabStripModel::DrawnCaption(const std::string& caption) {
  // Counted in code page 936 bytes, as captions are, never cutting a character.
  constexpr size_t kMax = kMaxDrawnChars;
  return platform::GbkLength(caption) > kMax ? platform::CutToGbkBytes(caption, kMax) : caption;
}
