#include "tabs/BrowserTabCtrl.h"

#include "platform/I18n.h"
#include "platform/MessageBox.h"
#include "settings/SettingsStore.h"

#ifndef VEXTRAMO_PRODUCT_SITE
#define VEXTRAMO_PRODUCT_SITE "https://vextramo.example/"
#endif

namespace {

constexpr int kBusyReportMs = 1000;

// A function-local static is built at its first use, so the address can be set before any tab
// control exists. Nothing here clears it, so StartOver finds it again whenever the strip starts
// anew.
std::string& TheCommandLineAddress() {
  static std::string address;
  return address;
}

}  // namespace

const std::string& CBrowserTabCtrl::CommandLineAddress() { return TheCommandLineAddress(); }

void CBrowserTabCtrl::SetCommandLineAddress(const std::string& address) {
  TheCommandLineAddress() = address;
}

const char* CBrowserTabCtrl::ProductSite() { return VEXTRAMO_PRODUCT_SITE; }

bool CBrowserTabCtrl::LoadsWhenShown() { return settings::LoadTabsWhenShown(); }

CBrowserTabCtrl::CBrowserTabCtrl() {
  set_tab_pos(Gtk::POS_BOTTOM);
  set_scrollable(true);
  set_show_border(false);
  get_style_context()->add_class("vextramo-tabs");
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::POINTER_MOTION_MASK | Gdk::ENTER_NOTIFY_MASK |
             Gdk::LEAVE_NOTIFY_MASK);
  signal_switch_page().connect(sigc::mem_fun(*this, &CBrowserTabCtrl::OnSwitchPage), true);
  model_.SetPageFactory(sigc::mem_fun(*this, &CBrowserTabCtrl::MakePage));
  model_.SetCaptionWidth([] { return settings::TabTitleWidth(); });
  model_.signal_inserted().connect(sigc::mem_fun(*this, &CBrowserTabCtrl::OnTabInserted));
  model_.signal_removed().connect(sigc::mem_fun(*this, &CBrowserTabCtrl::OnTabRemoved));
  model_.signal_moved().connect(sigc::mem_fun(*this, &CBrowserTabCtrl::OnTabMoved));
  model_.signal_loaded().connect(sigc::mem_fun(*this, &CBrowserTabCtrl::OnTabLoaded));
  model_.signal_unloaded().connect(sigc::mem_fun(*this, &CBrowserTabCtrl::OnTabUnloaded));
  model_.signal_current_changed().connect(sigc::mem_fun(*this, &CBrowserTabCtrl::OnCurrentChanged));
  model_.signal_empty().connect(sigc::mem_fun(*this, &CBrowserTabCtrl::StartOver));
  SetUpDrags();
}

CBrowserTabCtrl::~CBrowserTabCtrl() {
  busy_timer_.disconnect();
  memory_.reset();
  ClosePagesToDrops(false);
  g_signal_remove_emission_hook(g_signal_lookup("drag-begin", GTK_TYPE_WIDGET), drag_begin_hook_);
  g_signal_remove_emission_hook(g_signal_lookup("drag-end", GTK_TYPE_WIDGET), drag_end_hook_);
  // The notebook lets go of every pane and label before the model destroys
  // the pages in them.
  switching_ = true;
  for (int i = static_cast<int>(faces_.size()) - 1; i >= 0; --i) {
    for (Gtk::Widget* child : faces_[i].pane->get_children()) faces_[i].pane->remove(*child);
    remove_page(i);
  }
  faces_.clear();
}

// ---- What the model tells ----

std::unique_ptr<CTabPage> CBrowserTabCtrl::MakePage(CTab& tab, CTabStripModel::LoadReason reason) {
  // A page made for a window gets no control of its own: AcceptNewWindow gives it one related to
  // the opener. The other pages get the tab's saved history here, before OnInitDialog uses it up.
  bool own_control = reason != CTabStripModel::LoadReason::kWindow;
  auto page = std::make_unique<CBrowserPageDlg>(tab.creation_caption(), tab.address(), own_control);
  if (own_control) page->SetHistory(tab.snapshot().history);
  // Bound before OnTabLoaded starts the page, because OnInitDialog can emit a caption while it is
  // still running, as it does for a script address.
  BindPage(*page, tab.id());
  return page;
}

void CBrowserTabCtrl::BindPage(CBrowserPageDlg& page, unsigned id) {
  // The connections end with the page.
  page.signal_address_report().connect([this](const std::string& a) { address_report_.emit(a); });
  page.signal_progress_report().connect([this](long p, long m) { progress_report_.emit(p, m); });
  page.signal_status_text().connect([this](const std::string& t) { status_text_.emit(t); });
  page.signal_command().connect([this](int command) { command_.emit(command); });
  page.signal_activity().connect(sigc::mem_fun(*this, &CBrowserTabCtrl::OnPageActivity));
  page.signal_caption().connect([this, id](const std::string& text) {
    if (CTab* tab = model_.tab(model_.IndexOfId(id))) model_.SetTabCaption(*tab, text);
    model_.NotifyTabChanged(id);
  });
  page.signal_close_request().connect([this, id] { PostClose(id); });
  page.signal_visited().connect([this, id](const std::string& a, const std::string& t) {
    model_.NotifyTabChanged(id);
    page_visited_.emit(a, t);
  });
  page.signal_titled().connect(
      [this](const std::string& a, const std::string& t) { page_titled_.emit(a, t); });
  page.signal_window_target().connect([this, &page] { return OnWindowTarget(page); });
  page.signal_open_link().connect([this](const std::string& address) {
    model_.set_lazy(LoadsWhenShown());
    if (model_.OpenLinkTab(address) < 0) TellLimit();
  });
}

void CBrowserTabCtrl::OnTabInserted(int index) {
  Face face{std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL),
            Gtk::make_managed<CBrowserTabLabel>(*model_.tab(index))};
  // GTK refuses to switch to a notebook page whose child is hidden, so the pane is shown before it
  // goes in.
  face.pane->show();
  face.label->show();
  // A notebook switches by itself to the first page it receives. The guard matters here because
  // faces_ does not yet hold the new tab.
  switching_ = true;
  insert_page(*face.pane, *face.label, index);
  switching_ = false;
  faces_.insert(faces_.begin() + index, std::move(face));
  // The marked tab moves one place right when a tab goes in at or before it: with selected_ at 2,
  // an insert at 1 or at 2 makes it 3. With none marked, -1 stays -1.
  if (selected_ >= index) ++selected_;
  if (hover_ >= index) SetHover(-1);
}

void CBrowserTabCtrl::OnTabRemoved(int index, CTab& tab) {
  // Cleared while faces_ is still unchanged, so hover_ finds the label that was coloured.
  if (hover_ >= 0) SetHover(-1);
  Face& face = faces_[index];
  // The page belongs to the tab, not to the pane, so it is taken out before the pane is destroyed
  // with its face. A tab that is not loaded has no page, and the cast gives null.
  if (auto* page = dynamic_cast<CBrowserPageDlg*>(tab.page())) face.pane->remove(*page);
  bool was = switching_;
  // Removing the current page makes GTK pick a neighbour by itself; that pick must not reach the
  // model as the user's choice. The former value is put back afterwards, so a guard already set by
  // a caller stays set.
  switching_ = true;
  remove_page(index);
  switching_ = was;
  faces_.erase(faces_.begin() + index);
  // With selected_ at 3, removing tab 1 makes it 2, while removing tab 3 makes it -1. Without
  // this, the next OnCurrentChanged would unmark the wrong label.
  if (selected_ == index) {
    selected_ = -1;
  } else if (selected_ > index) {
    --selected_;
  }
}

void CBrowserTabCtrl::OnTabMoved(int from, int to) {
  if (hover_ >= 0) SetHover(-1);
  bool was = switching_;
  switching_ = true;
  reorder_child(*faces_[from].pane, to);
  switching_ = was;
  Face face = std::move(faces_[from]);
  faces_.erase(faces_.begin() + from);
  faces_.insert(faces_.begin() + to, std::move(face));
  selected_ = CTabStripModel::IndexAfterMove(selected_, from, to);
}

void CBrowserTabCtrl::OnTabLoaded(int index) {
  CBrowserPageDlg* page = this->page(index);
  if (!page) return;
  faces_[index].pane->pack_start(*page, true, true);
  page->show();
  // Comes after packing and showing, since this call creates the control and starts the
  // navigation. For a window's page it creates nothing.
  page->OnInitDialog();
  faces_[index].label->queue_draw();
}

// The pane is emptied but kept, together with its label, so the tab holds its place in the row and
// can be loaded again.
void CBrowserTabCtrl::OnTabUnloaded(int index) {
  Gtk::Box& pane = *faces_[index].pane;
  for (Gtk::Widget* child : pane.get_children()) pane.remove(*child);
  faces_[index].label->queue_draw();
}

void CBrowserTabCtrl::OnCurrentChanged(int index) {
  // The progress bar showed the page that was current (perhaps closed
  // while it loaded): it starts empty for the new one.
  progress_report_.emit(0, 1);
  // The keyboard focus was in the page that has just been closed or hidden
  // when the window has lost it or it is still in a page of the strip: it
  // follows to the page shown now, so the keys keep reaching a page. Focus
  // elsewhere (the address box, the group tree, the strip itself) stays.
  bool follow = FocusLeftInPages();
  if (CBrowserTabLabel* old = TabLabel(selected_)) old->SetSelected(false);
  selected_ = index;
  if (CBrowserTabLabel* now = TabLabel(index)) now->SetSelected(true);
  if (index >= 0 && get_current_page() != index) {
    switching_ = true;
    set_current_page(index);
    switching_ = false;
  }
  if (follow && index >= 0) FocusCurrentPage();
}

bool CBrowserTabCtrl::FocusLeftInPages() {
  auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
  if (!window || !window->get_is_toplevel()) return false;
  Gtk::Widget* focus = window->get_focus();
  if (!focus) return true;
  CBrowserPageDlg* shown = current_page();
  return focus != this && focus->is_ancestor(*this) && !(shown && focus->is_ancestor(*shown));
}

// ---- Operations ----

void CBrowserTabCtrl::ResetTabs() {
  if (model_.count() > 0) {
    model_.CloseAll();  // the model, left empty, has the strip start over
  } else {
    StartOver();
  }
}

void CBrowserTabCtrl::StartOver() {
  SetHover(-1);
  std::string startup = settings::ReadOption(settings::key::kStartup);
  std::string address = CTabStripModel::StartAddress(TheCommandLineAddress(), startup, ProductSite());
  AddTab(_("正在载入.."), address, true);
  CTab* start = model_.current_tab();
  // The id and address are remembered so that RestoreTabs can tell whether this tab is still as it
  // was opened.
  start_tab_id_ = start ? start->id() : 0;
  start_address_ = address;
  if (startup == "1") {
    // The strip was empty before AddTab, so index 0 is the new tab. If it has no page yet, the
    // command is dropped.
    if (CBrowserPageDlg* start = page(0)) start->Exec(platform::PageCommand::kHome);
  }
}

int CBrowserTabCtrl::AddTab(const std::string& caption, const std::string& address, bool select) {
  if (model_.full()) {
    TellLimit();
    return 0;
  }
  // Read anew for each tab added, so a changed setting holds from the next one on.
  model_.set_lazy(LoadsWhenShown());
  int at = model_.Add(caption, address, select);
  if (select) FocusCurrentPage();
  return at;
}

bool CBrowserTabCtrl::OnlyStartTab() const {
  CTab* start = model_.count() == 1 ? model_.tab(0) : nullptr;
  return start && start->id() == start_tab_id_ &&
         (start->address().empty() || start->address() == start_address_ ||
          start->address() == "about:blank");
}

void CBrowserTabCtrl::RestoreTabs(const session::Saved& saved, bool replace_start_tab,
                                  const std::function<void(unsigned)>& on_discard) {
  if (saved.tabs.empty()) return;
  // The start tab is replaced only while it is as it was opened.
  CTab* start = model_.tab(0);
  bool replace = replace_start_tab && OnlyStartTab();
  model_.set_lazy(LoadsWhenShown());
  CTab* first = nullptr;
  CTab* current = nullptr;
  CTab* early = nullptr;  // made current before its turn, to free the start tab's place
  // The start tab goes once a restored tab is current in its place.
  auto drop_start = [&](CTab* instead) {
    model_.Select(model_.IndexOf(instead));
    if (on_discard) on_discard(start->id());
    model_.Discard(model_.IndexOf(start));
    replace = false;
  };
  int left_out = 0;
  for (size_t i = 0; i < saved.tabs.size(); ++i) {
    // A session as long as the limit takes the start tab's place too.
    if (model_.full() && replace && first) {
      early = current ? current : first;
      drop_start(early);
    }
    if (model_.full()) {
      ++left_out;
      continue;
    }
    auto tab = std::make_unique<CTab>("", saved.tabs[i]);
    CTab* added = tab.get();
    model_.Insert(std::move(tab), model_.count(), false);
    if (!first) first = added;
    if (static_cast<int>(i) == saved.current) current = added;
  }
  if (!current) current = first;
  if (current) model_.Select(model_.IndexOf(current));
  // A tab that was current only to free the place waits unloaded again,
  // like the other restored tabs.
  if (early && early != current && model_.lazy()) model_.Unload(model_.IndexOf(early));
  if (replace && model_.count() > 1) drop_start(current);
  FocusCurrentPage();
  if (CBrowserPageDlg* page = current_page()) address_report_.emit(page->address());
  if (left_out > 0) TellLimit(left_out, Omitted::kSessionTabs);
}

int CBrowserTabCtrl::ReopenTab(const session::ClosedTab& closed) {
  if (model_.full()) {
    TellLimit();
    return -1;
  }
  int at = model_.Insert(std::make_unique<CTab>("", closed.tab), closed.position, false);
  model_.Select(at);
  FocusCurrentPage();
  if (CBrowserPageDlg* page = current_page()) address_report_.emit(page->address());
  return at;
}

void CBrowserTabCtrl::TellLimit(int not_opened, Omitted what) {
  std::string text = _(kLimitMessage);
  if (not_opened > 0 && what == Omitted::kGroupPages) {
    text += "\n" + platform::Compose(ngettext("分组中有 %1 个网页没有打开.", "分组中有 %1 个网页没有打开.",
                                                  not_opened),
                                         {std::to_string(not_opened)});
  } else if (not_opened > 0) {
    text += "\n" + platform::Compose(ngettext("上次的标签页中有 %1 个没有恢复.",
                                                  "上次的标签页中有 %1 个没有恢复.", not_opened),
                                         {std::to_string(not_opened)});
  }
  platform::MessageBox(dynamic_cast<Gtk::Window*>(get_toplevel()), text, _(kLimitCaption),
                       platform::mb::kOk | platform::mb::kIconInformation);
}

bool CBrowserTabCtrl::FocusCurrentPage() {
  CBrowserPageDlg* page = current_page();
  return page && page->child_focus(Gtk::DIR_TAB_FORWARD);
}

int CBrowserTabCtrl::OpenInBlankTab(const std::string& address) {
  int i = model_.OpenInBlankTab(address);
  if (i >= 0) FocusCurrentPage();
  return i;
}

CBrowserPageDlg* CBrowserTabCtrl::OpenNewWindowTab() {
  int i = model_.OpenNewWindowTab();
  return i < 0 ? nullptr : page(i);
}

CBrowserPageDlg* CBrowserTabCtrl::OnWindowTarget(CBrowserPageDlg& opener) {
  CBrowserPageDlg* target = OpenNewWindowTab();
  // At the limit the window is refused, and the page that asked is told so
  // once per page load.
  if (!target && opener.TakeLimitNotice()) {
    // This runs inside the engine's new-window event, which waits for an answer, so the message is
    // put off until the main loop is idle. track_obj drops it if the strip is destroyed first.
    Glib::signal_idle().connect_once(sigc::track_obj([this] { TellLimit(); }, *this));
  }
  return target;
}

void CBrowserTabCtrl::NavigateCurrentTab(const std::string& address) {
  if (CBrowserPageDlg* page = current_page()) page->Open(address);
}

void CBrowserTabCtrl::Exec(PageTarget target, platform::PageCommand command) {
  auto run = [&](int index) {
    if (CBrowserPageDlg* page = this->page(index)) {
      page->Exec(command);
    } else if (command == platform::PageCommand::kRefresh) {
      model_.Load(index, CTabStripModel::LoadReason::kBackground);
    } else if (command == platform::PageCommand::kViewSource) {
      // The source is the page's own: the tab loads in the background and
      // shows it once the page is there.
      model_.Load(index, CTabStripModel::LoadReason::kBackground);
      if (CBrowserPageDlg* loaded = this->page(index)) loaded->ExecAfterLoad(command);
    }
  };
  switch (target) {
    case PageTarget::kCurrent:
      if (model_.current() >= 0) run(model_.current());
      break;
    case PageTarget::kContext:
      if (model_.context_is_tab()) run(model_.context());
      break;
    case PageTarget::kAll:
      for (int i = 0; i < model_.count(); ++i) run(i);
      break;
  }
}

void CBrowserTabCtrl::LoadAll() {
  for (int i = 0; i < model_.count(); ++i) model_.Load(i, CTabStripModel::LoadReason::kBackground);
}

void CBrowserTabCtrl::WatchMemory(GMemoryMonitor* monitor) {
  if (!settings::UnloadHiddenTabs()) {
    memory_.reset();
    return;
  }
  if (memory_ && !monitor) return;
  // Every level of warning counts: only tabs hidden for a long time go,
  // which is cheap to undo.
  memory_ = std::make_unique<platform::MemoryPressure>(
      [this](platform::MemoryPressure::Level) { OnMemoryWarning(); }, monitor);
}

void CBrowserTabCtrl::OnMemoryWarning() {
  // The setting may have been turned off since the watch began.
  if (!settings::UnloadHiddenTabs()) return;
  model_.UnloadHidden(kUnloadAfterHidden);
}

// The id still names the right tab if others are opened or closed before the idle call runs.
void CBrowserTabCtrl::PostClose(unsigned id) {
  Glib::signal_idle().connect_once(sigc::track_obj([this, id] { model_.CloseById(id); }, *this));
}

// ---- The busy report ----

void CBrowserTabCtrl::OnPageActivity() {
  // Activity while the timer runs does not restart it, so a steady stream of events cannot hold
  // the report back. Once OnBusyTimer returns false the connection is dead, and the next activity
  // starts a new timer.
  if (!busy_timer_.connected()) {
    busy_timer_ = Glib::signal_timeout().connect(
        sigc::mem_fun(*this, &CBrowserTabCtrl::OnBusyTimer), kBusyReportMs);
  }
}

bool CBrowserTabCtrl::OnBusyTimer() {
  // Sent before the decision to stop, so the last tick still reports. If the only loading page
  // finishes 2.4 seconds after the timer started, the ticks at 1 and 2 seconds keep it going, and
  // the one at 3 seconds reports and ends it.
  if (CBrowserPageDlg* page = current_page()) busy_report_.emit(page->IsBusy());
  // A lamp that no longer tells the truth is drawn again, so a tab does not
  // stay red after its page has loaded. The report runs while a page loads
  // and stops with the last one.
  bool loading = false;
  for (int i = 0; i < model_.count(); ++i) {
    if (!model_.tab(i)->loaded()) continue;
    CBrowserTabLabel* label = faces_[i].label;
    bool busy = label->busy();
    loading = loading || busy;
    if (label->get_mapped() && label->drawn_busy() != busy) label->queue_draw();
  }
  return loading;
}

// ---- Looking tabs up ----

CBrowserPageDlg* CBrowserTabCtrl::page(int index) const {
  CTab* tab = model_.tab(index);
  return tab ? dynamic_cast<CBrowserPageDlg*>(tab->page()) : nullptr;
}

std::string CBrowserTabCtrl::tab_address(int index) const {
  CTab* tab = model_.tab(index);
  return tab ? tab->address() : std::string();
}

std::string CBrowserTabCtrl::tab_title(int index) const {
  CTab* tab = model_.tab(index);
  return tab ? tab->title() : std::string();
}

std::string CBrowserTabCtrl::caption(int index) const {
  CTab* tab = model_.tab(index);
  return tab ? tab->caption() : std::string();
}

// Takes any index, -1 included, so selected_ and hover_ can be passed in while they stand for no
// tab.
CBrowserTabLabel* CBrowserTabCtrl::TabLabel(int index) const {
  return index >= 0 && index < static_cast<int>(faces_.size()) ? faces_[index].label : nullptr;
}

// ---- The user's switches ----

void CBrowserTabCtrl::OnSwitchPage(Gtk::Widget*, guint index) {
  if (switching_) return;
  // The user chose another tab: the frame resets its progress bar first
  // (the change of the current tab does), then shows the new page's
  // address.
  if (static_cast<int>(index) == model_.current()) {
    progress_report_.emit(0, 1);
    return;
  }
  model_.Select(static_cast<int>(index));
  CBrowserPageDlg* page = current_page();
  if (!page) return;
  page->child_focus(Gtk::DIR_TAB_FORWARD);
  address_report_.emit(page->GetLocationURL());
}

// The label's rectangle in the strip's own coordinates, the same that StripPoint gives. An empty
// rectangle, with width 0, means the tab cannot be hit.
Gdk::Rectangle CBrowserTabCtrl::TabRect(int index) const {
  CBrowserTabLabel* label = TabLabel(index);
  // A tab not laid out yet has no place on screen.
  if (!label || !label->get_mapped() || label->get_allocated_width() <= 1) return {};
  int lx = 0, ly = 0;
  if (!label->translate_coordinates(*const_cast<CBrowserTabCtrl*>(this), 0, 0, lx, ly)) return {};
  return Gdk::Rectangle(lx, ly, label->get_allocated_width(), label->get_allocated_height());
}

void CBrowserTabCtrl::SetContextFromPoint(int x, int /*y*/) {
  std::vector<CTabStripModel::TabSpan> spans;
  spans.reserve(model_.count());
  for (int i = 0; i < model_.count(); ++i) {
    Gdk::Rectangle r = TabRect(i);
    // A tab off screen (the row scrolled past it) spans nothing.
    if (r.get_width() <= 0) {
      // The empty span holds the tab's place, so that a position in spans is still a tab index.
      spans.push_back({0, 0});
    } else {
      // A label at x 40 that is 90 wide gives the span 40 to 130.
      spans.push_back({r.get_x(), r.get_x() + r.get_width()});
    }
  }
  model_.set_context(CTabStripModel::ContextIndexAt(spans, x));
}

int CBrowserTabCtrl::TabAt(int x, int y) const {
  for (int i = 0; i < model_.count(); ++i) {
    Gdk::Rectangle r = TabRect(i);
    // The right and bottom edges are left out, so two tabs that touch never both claim a point: a
    // label at x 40, 90 wide, takes 40 to 129.
    if (r.get_width() > 0 && x >= r.get_x() && x < r.get_x() + r.get_width() && y >= r.get_y() &&
        y < r.get_y() + r.get_height()) {
      return i;
    }
  }
  return -1;
}

void CBrowserTabCtrl::SetHover(int index) {
  // Motion events arrive in great number over the same tab, and this spares the labels needless
  // work.
  if (index == hover_) return;
  if (CBrowserTabLabel* old = TabLabel(hover_)) old->SetHover(false);
  hover_ = index;
  if (CBrowserTabLabel* now = TabLabel(index)) now->SetHover(true);
}

void CBrowserTabCtrl::StripPoint(GdkWindow* window, double ex, double ey, int& x, int& y) const {
  // Events come in the coordinates of the window they happened on: the
  // notebook's own event window, or a page's.
  int wx = 0, wy = 0;
  get_window()->get_origin(wx, wy);
  int ax = 0, ay = 0;
  if (window) gdk_window_get_origin(window, &ax, &ay);
  // Goes by way of screen coordinates. An event at 10 in a window whose origin is at 500, with the
  // notebook's window at 300, gives 210.
  x = static_cast<int>(ex) + ax - wx;
  y = static_cast<int>(ey) + ay - wy;
  // A widget without a window of its own draws in its parent's, so its offset there has to come
  // off too: with the notebook at 5, the 210 becomes 205.
  if (!get_has_window()) {
    Gtk::Allocation a = get_allocation();
    x -= a.get_x();
    y -= a.get_y();
  }
}

bool CBrowserTabCtrl::OnPage(int x, int y) const {
  if (model_.current() < 0) return false;
  Gtk::Box& pane = *faces_[model_.current()].pane;
  int px = 0, py = 0;
  pane.translate_coordinates(const_cast<CBrowserTabCtrl&>(*this), 0, 0, px, py);
  return x >= px && x < px + pane.get_allocated_width() && y >= py && y < py + pane.get_allocated_height();
}

bool CBrowserTabCtrl::on_button_press_event(GdkEventButton* event) {
  if (event->button == GDK_BUTTON_MIDDLE && event->type == GDK_BUTTON_PRESS) {
    int x = 0, y = 0;
    StripPoint(event->window, event->x, event->y, x, y);
    int index = OnPage(x, y) ? -1 : TabAt(x, y);
    if (index < 0) return Gtk::Notebook::on_button_press_event(event);
    // The middle button closes the tab under it, as in every browser; a tab
    // behind the current one goes without changing which is current.
    if (index == model_.current()) {
      model_.CloseCurrent();
    } else {
      model_.Discard(index);
    }
    return true;
  }
  if (event->button == 3 && event->type == GDK_BUTTON_PRESS) {
    int x = 0, y = 0;
    StripPoint(event->window, event->x, event->y, x, y);
    // A click that a page let through is not the tab row's.
    if (OnPage(x, y)) return Gtk::Notebook::on_button_press_event(event);
    SetContextFromPoint(x, y);
    if (context_menu_) {
      context_menu_->popup_at_pointer(reinterpret_cast<GdkEvent*>(event));
    }
    return true;
  }
  if (event->button == 1 && event->type == GDK_BUTTON_PRESS) {
    // A drag of the tab may begin here.
    StripPoint(event->window, event->x, event->y, press_x_, press_y_);
    CTab* pressed = model_.tab(TabAt(press_x_, press_y_));
    pressed_on_tab_ = pressed != nullptr;
    pressed_tab_id_ = pressed ? pressed->id() : 0;
  }
  return Gtk::Notebook::on_button_press_event(event);
}

bool CBrowserTabCtrl::on_motion_notify_event(GdkEventMotion* event) {
  int x = 0, y = 0;
  StripPoint(event->window, event->x, event->y, x, y);
  SetHover(TabAt(x, y));
  MaybeStartTabDrag(event, x, y);
  return Gtk::Notebook::on_motion_notify_event(event);
}

bool CBrowserTabCtrl::on_enter_notify_event(GdkEventCrossing* event) {
  // The pointer may come to rest on a tab without moving over it again.
  int x = 0, y = 0;
  StripPoint(event->window, event->x, event->y, x, y);
  SetHover(TabAt(x, y));
  return Gtk::Notebook::on_enter_notify_event(event);
}

bool CBrowserTabCtrl::on_leave_notify_event(GdkEventCrossing* event) {
  // The pointer left the tab row: no tab is under it any more. A menu that
  // takes the pointer while it rests on a tab leaves that tab coloured.
  if (event->mode == GDK_CROSSING_NORMAL) {
    SetHover(-1);
  } else {
    int x = 0, y = 0;
    StripPoint(event->window, event->x, event->y, x, y);
    SetHover(TabAt(x, y));
  }
  return Gtk::Notebook::on_leave_notify_event(event);
}
