#include "frame/MainFrame.h"

#include "app/AboutDlg.h"
#include "app/MorlentApp.h"
#include "app/SingleInstance.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"
#include "platform/Paths.h"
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
    {res::ID_APP_ABOUT, &CMainFrame::OnAppAbout},
    {res::ID_FILE_NEW_BLANK, &CMainFrame::OnFileNewBlank},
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

  status_bar_.SetIndicators({"", res::kIndicatorPane1});
  layout_.pack_start(status_bar_, false, false);
  add(layout_);

  CBrowserTabCtrl& strip = two_view_.strip();
  strip.signal_busy_report().connect(sigc::mem_fun(*this, &CMainFrame::OnBusyReport));
  strip.signal_address_report().connect(sigc::mem_fun(*this, &CMainFrame::OnAddressReport));
  strip.signal_progress_report().connect(sigc::mem_fun(*this, &CMainFrame::OnProgressReport));
  strip.signal_status_text().connect(sigc::mem_fun(*this, &CMainFrame::SetStatusText));
  // Commands from pages (Ctrl+N) arrive once the page's event has returned,
  // as a posted command would.
  strip.signal_command().connect([this](int id) {
    Glib::signal_idle().connect_once([this, id] { OnCommand(id); });
  });

  settings::CreateOptionKeys();
  show_all_children();
  two_view_.OnInitialUpdate();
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
      {"帮助(&H)", {{"关于 Vextramo (&A)", res::ID_APP_ABOUT}}},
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

void CMainFrame::SetStatusText(const std::string& text) { status_bar_.SetPaneText(0, text); }

void CMainFrame::OnBusyReport(bool busy) { busy_animation_ = busy; }

void CMainFrame::OnAddressReport(const std::string& address) { address_text_ = address; }

void CMainFrame::OnProgressReport(long position, long maximum) {
  if (!progress_bar_.exists()) {
    progress_bar_.Create("", 100, 5000, true, 1);
    progress_bar_.SetStep(50);
  }
  progress_bar_.SetRange(0, static_cast<int>(maximum), 50);
  progress_bar_.SetPos(static_cast<int>(position));
}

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

void CMainFrame::OnAppAbout() {
  std::string dir = CMorlentApp::Get() ? CMorlentApp::Get()->app_dir() : std::string("./");
  CAboutDlg about(platform::FindDataFile(dir, "vextramoabout.gif"), this);
  platform::RunModal(about);
}

void CMainFrame::OnFileNewBlank() {
  OnAddressReport("about:blank");
  if (CTwoView* view = GetTabView()) view->OpenTab("", "about:blank");
}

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
