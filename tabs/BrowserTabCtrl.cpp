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

// Room around a tab's caption label that still belongs to the tab.
constexpr int kTabPadding = 6;

}  // namespace

void CBrowserTabCtrl::SetCommandLineAddress(const std::string& address) {
  CommandLineAddress() = address;
}

const char* CBrowserTabCtrl::ProductSite() { return VEXTRAMO_PRODUCT_SITE; }

CBrowserTabCtrl::CBrowserTabCtrl() {
  set_tab_pos(Gtk::POS_BOTTOM);
  set_scrollable(true);
  set_show_border(false);
  add_events(Gdk::BUTTON_PRESS_MASK);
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
  auto* label = Gtk::make_managed<Gtk::Label>(CTabStripModel::kLoadingCaption);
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

Gtk::Label* CBrowserTabCtrl::CaptionLabel(int index) const {
  CBrowserPageDlg* page = model_.page(index);
  if (!page) return nullptr;
  return dynamic_cast<Gtk::Label*>(const_cast<CBrowserTabCtrl*>(this)->get_tab_label(*page));
}

std::string CBrowserTabCtrl::caption(int index) const {
  Gtk::Label* label = CaptionLabel(index);
  return label ? std::string(label->get_text()) : std::string();
}

void CBrowserTabCtrl::SetTabCaption(const CBrowserPageDlg* page, const std::string& text) {
  int width = settings::TabTitleWidth();
  for (int i = 0; i < model_.count(); ++i) {
    if (model_.page(i) != page) continue;
    if (Gtk::Label* label = CaptionLabel(i)) label->set_text(CTabStripModel::Caption(text, width));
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

void CBrowserTabCtrl::SetContextFromPoint(int x, int y) {
  for (int i = 0; i < model_.count(); ++i) {
    Gtk::Label* label = CaptionLabel(i);
    // A tab not laid out yet has no place on screen to be clicked.
    if (!label || !label->get_mapped() || label->get_allocated_width() <= 1) continue;
    int lx = 0, ly = 0;
    if (!label->translate_coordinates(*this, 0, 0, lx, ly)) continue;
    if (x >= lx - kTabPadding && x < lx + label->get_allocated_width() + kTabPadding &&
        y >= ly - kTabPadding && y < ly + label->get_allocated_height() + kTabPadding) {
      model_.set_context(i);
      return;
    }
  }
  model_.set_context(model_.count());
}

bool CBrowserTabCtrl::on_button_press_event(GdkEventButton* event) {
  if (event->button == 3) {
    // The event comes in the coordinates of the notebook's own event window.
    int wx = 0, wy = 0;
    get_window()->get_origin(wx, wy);
    int ax = 0, ay = 0;
    if (event->window) gdk_window_get_origin(event->window, &ax, &ay);
    Gtk::Allocation a = get_allocation();
    int x = static_cast<int>(event->x) + ax - wx;
    int y = static_cast<int>(event->y) + ay - wy;
    if (!get_has_window()) {
      x -= a.get_x();
      y -= a.get_y();
    }
    SetContextFromPoint(x, y);
  }
  return Gtk::Notebook::on_button_press_event(event);
}
