#include "frame/MainFrame.h"

#include "app/MorlentApp.h"
#include "app/SingleInstance.h"
#include "platform/MessageBox.h"
#include "res/Strings.h"
#include "res/resource.h"
#include "settings/SettingsStore.h"

namespace {

// A menu text of the resources ("分组栏(&G)\tF4") as the toolkit writes it:
// the letter after "&" becomes the mnemonic, and the key name after the tab
// is split off.
struct MenuText {
  std::string label;
  std::string key;
};

MenuText ParseMenuText(const std::string& text) {
  MenuText out;
  size_t tab = text.find('\t');
  std::string shown = text.substr(0, tab);
  if (tab != std::string::npos) out.key = text.substr(tab + 1);
  for (size_t i = 0; i < shown.size(); ++i) {
    char c = shown[i];
    if (c == '&') {
      if (i + 1 < shown.size() && shown[i + 1] == '&') {
        out.label += '&';
        ++i;
      } else {
        out.label += '_';
      }
    } else if (c == '_') {
      out.label += "__";
    } else {
      out.label += c;
    }
  }
  return out;
}

}  // namespace

const CMainFrame::CommandEntry CMainFrame::kCommands[] = {
    {res::ID_VIEW_GROUP_PANE, &CMainFrame::OnViewGroupPane},
    {res::ID_APP_EXIT, &CMainFrame::OnAppExit},
};

CMainFrame::CMainFrame() : accel_group_(Gtk::AccelGroup::create()) {
  set_title(doc_.FrameCaption());
  set_default_size(1024, 720);
  Gdk::Geometry hints{};
  hints.min_width = 710;
  hints.min_height = 500;
  set_geometry_hints(*this, hints, Gdk::HINT_MIN_SIZE);
  add_accel_group(accel_group_);

  BuildMenus();
  layout_.pack_start(menu_bar_, false, false);

  splitter_.CreateStatic(one_view_, 150, two_view_);
  layout_.pack_start(splitter_, true, true);

  BuildStatusBar();
  layout_.pack_start(status_bar_, false, false);
  add(layout_);

  settings::CreateOptionKeys();
  show_all_children();
  // The first tab shows the command-line address.
  std::string start;
  if (CMorlentApp* app = CMorlentApp::Get()) start = app->command_line_address();
  two_view_.OpenTab("", start.empty() ? "about:blank" : start);
  ApplyStartupLayout();
  maximize();
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::BuildMenus() {
  struct Item {
    const char* text;
    int id;
  };
  struct Popup {
    const char* text;
    std::vector<Item> items;
  };
  const std::vector<Popup> popups = {
      {"查看(&V)", {{"分组栏(&G)\tF4", res::ID_VIEW_GROUP_PANE}}},
  };
  for (const Popup& popup : popups) {
    auto* top = Gtk::make_managed<Gtk::MenuItem>(ParseMenuText(popup.text).label, true);
    auto* menu = Gtk::make_managed<Gtk::Menu>();
    menu->set_accel_group(accel_group_);
    for (const Item& item : popup.items) {
      MenuText text = ParseMenuText(item.text);
      auto* entry = Gtk::make_managed<Gtk::MenuItem>(text.label, true);
      guint key = 0;
      GdkModifierType mods{};
      if (!text.key.empty()) gtk_accelerator_parse(text.key.c_str(), &key, &mods);
      if (key) {
        entry->add_accelerator("activate", accel_group_, key, static_cast<Gdk::ModifierType>(mods),
                               Gtk::ACCEL_VISIBLE);
      }
      int id = item.id;
      entry->signal_activate().connect([this, id] { OnCommand(id); });
      menu->append(*entry);
    }
    top->set_submenu(*menu);
    menu_bar_.append(*top);
  }
}

void CMainFrame::BuildStatusBar() {
  status_pane0_.set_xalign(0);
  status_pane0_.set_ellipsize(Pango::ELLIPSIZE_END);
  status_frame0_.set_shadow_type(Gtk::SHADOW_IN);
  status_frame0_.add(status_pane0_);
  // Pane 1 is as wide as its text of blanks; the progress bar goes over it.
  status_pane1_.set_text(res::kIndicatorPane1);
  status_frame1_.set_shadow_type(Gtk::SHADOW_IN);
  status_frame1_.add(status_pane1_);
  status_bar_.set_spacing(2);
  status_bar_.set_border_width(1);
  status_bar_.pack_start(status_frame0_, true, true);
  status_bar_.pack_start(status_frame1_, false, false);
}

void CMainFrame::ApplyStartupLayout() {
  // The group pane is hidden at start only when the setting says "0".
  if (settings::ReadOption(settings::key::kVisible) == "0") {
    splitter_.HideColumn(0);
    group_pane_shown_ = false;
  } else {
    group_pane_shown_ = true;
  }
}

CTwoView* CMainFrame::GetTabView() {
  return dynamic_cast<CTwoView*>(splitter_.GetPane(0, group_pane_shown_ ? 1 : 0));
}

void CMainFrame::SetStatusText(const std::string& text) { status_pane0_.set_text(text); }

bool CMainFrame::OnCommand(int id) {
  for (const CommandEntry& entry : kCommands) {
    if (entry.id == id) {
      (this->*entry.handler)();
      return true;
    }
  }
  return false;
}

void CMainFrame::OnViewGroupPane() {
  if (group_pane_shown_) {
    splitter_.HideColumn(0);
    group_pane_shown_ = false;
  } else {
    splitter_.ShowColumn();
    group_pane_shown_ = true;
  }
}

void CMainFrame::OnAppExit() { OnClose(); }

void CMainFrame::OnHandOff() {
  std::string address = CSingleInstance::ReadHandOffAddress();
  if (CTwoView* view = GetTabView()) view->OpenTab("", address);
  CSingleInstance::WriteHandOffAddress("");
}

bool CMainFrame::on_delete_event(GdkEventAny*) {
  OnClose();
  return true;  // the window goes only through OnClose
}

void CMainFrame::OnClose() {
  std::string token = settings::ReadOption(settings::key::kConfirmShutdown);
  if (token == "1") {
    if (platform::MessageBox(this, "您真的想退出 Vextramo 吗?    ", "Vextramo 关闭选项    ",
                             platform::mb::kOkCancel | platform::mb::kIconQuestion) !=
        platform::id::kOk) {
      return;
    }
  } else if (token != "0") {
    return;  // no valid setting: the window stays open
  }
  if (CTwoView* view = GetTabView()) view->CloseAllTabs();
  hide();
  signal_closed().emit();
}
