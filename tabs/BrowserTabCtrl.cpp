#include "tabs/BrowserTabCtrl.h"

#include "platform/MessageBox.h"
#include "settings/SettingsStore.h"

#ifndef VEXTRAMO_PRODUCT_SITE
#define VEXTRAMO_PRODUCT_SITE "https://vextramo.example/"
#endif

namespace {

constexpr int kBusyReportMs = 1000;

std::string& CommandLineAddress() {
  static std::string address;
  return address;
}

}  // namespace

void CBrowserTabCtrl::SetCommandLineAddress(const std::string& address) {
  CommandLineAddress() = address;
}

const char* CBrowserTabCtrl::ProductSite() { return VEXTRAMO_PRODUCT_SITE; }

CBrowserTabCtrl::CBrowserTabCtrl() {
  set_tab_pos(Gtk::POS_BOTTOM);
  set_scrollable(true);
  set_show_border(false);
  get_style_context()->add_class("vextramo-tabs");
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::POINTER_MOTION_MASK | Gdk::ENTER_NOTIFY_MASK |
             Gdk::LEAVE_NOTIFY_MASK);
  signal_switch_page().connect(sigc::mem_fun(*this, &CBrowserTabCtrl::OnSwitchPage), true);
}

CBrowserTabCtrl::~CBrowserTabCtrl() {
  busy_timer_.disconnect();
  switching_ = true;
  while (model_.count() > 0) {
    CBrowserPageDlg* page = model_.Remove(model_.count() - 1);
    remove_page(*page);
    delete page;
  }
}

void CBrowserTabCtrl::ResetTabs() {
  switching_ = true;
  while (model_.count() > 0) RemoveTab(model_.count() - 1);
  switching_ = false;
  model_.set_current(-1);
  model_.set_hover(-1);
  std::string startup = settings::ReadOption(settings::key::kStartup);
  std::string address = CTabStripModel::StartAddress(CommandLineAddress(), startup, ProductSite());
  AddTab("正在载入..", address, true);
  if (startup == "1" && model_.page(0)) model_.page(0)->GoHome();
  if (!busy_timer_.connected()) {
    busy_timer_ = Glib::signal_timeout().connect(sigc::mem_fun(*this, &CBrowserTabCtrl::OnBusyTimer),
                                                 kBusyReportMs);
  }
}

bool CBrowserTabCtrl::OnBusyTimer() {
  if (CBrowserPageDlg* page = current_page()) busy_report_.emit(page->IsBusy());
  // A lamp that no longer tells the truth is drawn again, so a tab does not
  // stay red after its page has loaded.
  for (int i = 0; i < model_.count(); ++i) {
    CBrowserTabLabel* label = TabLabel(i);
    if (label && label->get_mapped() && label->drawn_busy() != model_.page(i)->IsBusy()) {
      label->queue_draw();
    }
  }
  return true;
}

int CBrowserTabCtrl::AddTab(const std::string& caption, const std::string& address, bool select) {
  return AddTab(caption, address, select, true);
}

int CBrowserTabCtrl::AddTab(const std::string& caption, const std::string& address, bool select,
                            bool make_control) {
  if (model_.full()) {
    platform::MessageBox(dynamic_cast<Gtk::Window*>(get_toplevel()),
                         "你已经超过了列表界限了         .", "Vextramo 警告   ",
                         platform::mb::kOk | platform::mb::kIconInformation);
    return 0;
  }
  auto* page = new CBrowserPageDlg(*this, caption, address);
  int at = model_.Insert(page);
  page->signal_address_report().connect([this](const std::string& a) { address_report_.emit(a); });
  page->signal_progress_report().connect([this](long p, long m) { progress_report_.emit(p, m); });
  page->signal_status_text().connect([this](const std::string& t) { status_text_.emit(t); });
  InsertPage(page, at);
  if (make_control) page->OnInitDialog();
  if (select) Show(at, true);
  return at;
}

void CBrowserTabCtrl::InsertPage(CBrowserPageDlg* page, int index) {
  auto* label = Gtk::make_managed<CBrowserTabLabel>(CTabStripModel::kLoadingCaption);
  label->SetStateSource([page] { return page->IsBusy(); },
                        [this, page] { return model_.page(model_.current()) == page; });
  label->show();
  page->show();
  switching_ = true;
  insert_page(*page, *label, index);
  switching_ = false;
}

void CBrowserTabCtrl::Show(int index, bool focus) {
  if (!model_.page(index)) return;
  model_.set_current(index);
  switching_ = true;
  set_current_page(index);
  switching_ = false;
  if (focus) model_.page(index)->child_focus(Gtk::DIR_TAB_FORWARD);
}

void CBrowserTabCtrl::RemoveTab(int k) {
  if (model_.hover() >= 0) SetHover(-1);
  CBrowserPageDlg* page = model_.Remove(k);
  if (model_.current() > k) model_.set_current(model_.current() - 1);
  else if (model_.current() == k) model_.set_current(-1);
  bool was = switching_;
  switching_ = true;
  remove_page(*page);
  switching_ = was;
  delete page;
}

void CBrowserTabCtrl::OnSwitchPage(Gtk::Widget*, guint index) {
  if (switching_) return;
  // The user chose another tab: the frame resets its progress bar first,
  // then shows the new page's address.
  progress_report_.emit(0, 1);
  if (static_cast<int>(index) == model_.current()) return;
  model_.set_current(static_cast<int>(index));
  CBrowserPageDlg* page = current_page();
  if (!page) return;
  page->child_focus(Gtk::DIR_TAB_FORWARD);
  address_report_.emit(page->GetLocationURL());
}

int CBrowserTabCtrl::OpenInBlankTab(const std::string& address) {
  for (int i = 0; i < model_.count(); ++i) {
    CBrowserPageDlg* page = model_.page(i);
    if (page->GetLocationURL() == "about:blank") {
      page->SetAddress(address);
      page->NavigateToAddress();
      Show(i, true);
      return i;
    }
  }
  return -1;
}

CBrowserPageDlg* CBrowserTabCtrl::OpenNewWindowTab() {
  int i = OpenInBlankTab("");
  if (i < 0) i = AddTab("Looding...", "", false, false);
  return model_.page(i);
}

void CBrowserTabCtrl::NavigateCurrentTab(const std::string& address) {
  if (CBrowserPageDlg* page = current_page()) {
    page->SetAddress(address);
    page->NavigateToAddress();
  }
}

void CBrowserTabCtrl::CloseCurrentTab() {
  int k = model_.current();
  if (k < 0) return;
  if (model_.count() == 1) {
    RemoveTab(0);
    ResetTabs();
    return;
  }
  RemoveTab(k);
  Show(CTabStripModel::AfterClose(k), false);
  current_page()->NotifyAddress();
}

void CBrowserTabCtrl::CloseContextTab() {
  // A context index that names no tab (a click right of the last tab)
  // closes nothing.
  if (!model_.context_is_tab()) return;
  int k = model_.context();
  if (model_.count() == 1) {
    RemoveTab(0);
    ResetTabs();
    return;
  }
  RemoveTab(k);
  Show(CTabStripModel::AfterClose(k), false);
  current_page()->NotifyAddress();
}

void CBrowserTabCtrl::CloseAllTabs() {
  while (model_.count() > 0) RemoveTab(model_.count() - 1);
  ResetTabs();
}

void CBrowserTabCtrl::CloseAllButCurrentTab() {
  if (model_.current() >= 0) KeepOnlyTab(model_.current());
}

void CBrowserTabCtrl::CloseAllButContextTab() {
  if (!model_.context_is_tab()) return;
  Show(model_.context(), false);
  current_page()->NotifyAddress();
  KeepOnlyTab(model_.context());
}

void CBrowserTabCtrl::KeepOnlyTab(int index) {
  CBrowserPageDlg* kept = model_.page(index);
  if (!kept) return;
  std::string text = caption(index);
  if (index > 0) {
    model_.SwapWithFirst(index);
    switching_ = true;
    reorder_child(*kept, 0);
    switching_ = false;
  }
  model_.set_current(0);
  while (model_.count() > 1) RemoveTab(model_.count() - 1);
  Show(0, false);
  size_t first = text.find_first_not_of(' ');
  SetTabCaption(kept, first == std::string::npos ? std::string() : text.substr(first));
}

void CBrowserTabCtrl::CloseFirstTab() {
  if (model_.count() < 2) return;
  RemoveTab(0);
  Show(model_.count() - 1, false);
  current_page()->NotifyAddress();
}

void CBrowserTabCtrl::SelectNextTab() {
  if (model_.count() == 0) return;
  Show(model_.Next(), false);
  current_page()->NotifyAddress();
}

void CBrowserTabCtrl::SelectPreviousTab() {
  if (model_.count() == 0) return;
  Show(model_.Previous(), false);
  current_page()->NotifyAddress();
}

CBrowserTabLabel* CBrowserTabCtrl::TabLabel(int index) const {
  CBrowserPageDlg* page = model_.page(index);
  if (!page) return nullptr;
  return dynamic_cast<CBrowserTabLabel*>(const_cast<CBrowserTabCtrl*>(this)->get_tab_label(*page));
}

std::string CBrowserTabCtrl::caption(int index) const {
  CBrowserTabLabel* label = TabLabel(index);
  return label ? label->caption() : std::string();
}

void CBrowserTabCtrl::SetTabCaption(const CBrowserPageDlg* page, const std::string& text) {
  int width = settings::TabTitleWidth();
  for (int i = 0; i < model_.count(); ++i) {
    if (model_.page(i) != page) continue;
    if (CBrowserTabLabel* label = TabLabel(i)) label->SetCaption(CTabStripModel::Caption(text, width));
  }
}

bool CBrowserTabCtrl::IsCurrentPage(const CBrowserPageDlg* page) const {
  return model_.current() < 0 || model_.page(model_.current()) == page;
}

void CBrowserTabCtrl::PostClosePage(unsigned serial) {
  Glib::signal_idle().connect_once([this, serial] {
    for (int i = 0; i < model_.count(); ++i) {
      if (model_.page(i)->serial() == serial) {
        model_.set_context(i);
        CloseContextTab();
        return;
      }
    }
  });
}

void CBrowserTabCtrl::KeepUntilIdle(std::unique_ptr<platform::WebControl> control) {
  if (!control) return;
  kept_.push_back(std::move(control));
  Glib::signal_idle().connect_once([this] { kept_.clear(); });
}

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
  for (int i = 0; i < model_.count(); ++i) {
    Gdk::Rectangle r = TabRect(i);
    // A tab off screen (the row scrolled past it) spans nothing.
    if (r.get_width() <= 0) {
      spans.push_back({0, 0});
    } else {
      spans.push_back({r.get_x(), r.get_x() + r.get_width()});
    }
  }
  model_.set_context(CTabStripModel::ContextIndexAt(spans, x));
}

int CBrowserTabCtrl::TabAt(int x, int y) const {
  for (int i = 0; i < model_.count(); ++i) {
    Gdk::Rectangle r = TabRect(i);
    if (r.get_width() > 0 && x >= r.get_x() && x < r.get_x() + r.get_width() && y >= r.get_y() &&
        y < r.get_y() + r.get_height()) {
      return i;
    }
  }
  return -1;
}

void CBrowserTabCtrl::SetHover(int index) {
  if (index == model_.hover()) return;
  if (CBrowserTabLabel* old = TabLabel(model_.hover())) old->SetHover(false);
  model_.set_hover(index);
  if (CBrowserTabLabel* now = TabLabel(index)) now->SetHover(true);
}

void CBrowserTabCtrl::StripPoint(GdkWindow* window, double ex, double ey, int& x, int& y) const {
  // Events come in the coordinates of the window they happened on: the
  // notebook's own event window, or a page's.
  int wx = 0, wy = 0;
  get_window()->get_origin(wx, wy);
  int ax = 0, ay = 0;
  if (window) gdk_window_get_origin(window, &ax, &ay);
  x = static_cast<int>(ex) + ax - wx;
  y = static_cast<int>(ey) + ay - wy;
  if (!get_has_window()) {
    Gtk::Allocation a = get_allocation();
    x -= a.get_x();
    y -= a.get_y();
  }
}

bool CBrowserTabCtrl::on_button_press_event(GdkEventButton* event) {
  if (event->button == 3 && event->type == GDK_BUTTON_PRESS) {
    int x = 0, y = 0;
    StripPoint(event->window, event->x, event->y, x, y);
    // A click that a page let through is not the tab row's.
    if (CBrowserPageDlg* page = current_page()) {
      int px = 0, py = 0;
      page->translate_coordinates(*this, 0, 0, px, py);
      if (x >= px && x < px + page->get_allocated_width() && y >= py &&
          y < py + page->get_allocated_height()) {
        return Gtk::Notebook::on_button_press_event(event);
      }
    }
    SetContextFromPoint(x, y);
    if (context_menu_) {
      context_menu_->popup_at_pointer(reinterpret_cast<GdkEvent*>(event));
    }
    return true;
  }
  return Gtk::Notebook::on_button_press_event(event);
}

bool CBrowserTabCtrl::on_motion_notify_event(GdkEventMotion* event) {
  int x = 0, y = 0;
  StripPoint(event->window, event->x, event->y, x, y);
  SetHover(TabAt(x, y));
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
