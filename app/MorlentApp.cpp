#include "app/MorlentApp.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/SingleInstance.h"
#include "platform/I18n.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/webcontrol/EngineModule.h"
#include "settings/SettingsStore.h"
#include "tabs/BrowserTabCtrl.h"

namespace {

// How long a later start waits for the running instance to answer; it may
// still be building its window.
constexpr int kHandOffTimeoutMs = 10000;

constexpr const char* kUsage =
    "Usage: vextramo [ADDRESS...]\n"
    "Opens each ADDRESS in a tab of its own, in order; when Vextramo already\n"
    "runs on the same settings, the running window opens them and this start\n"
    "ends. An ADDRESS that names an existing file, also relative to the\n"
    "current directory, opens that file.\n";

// An argument that names an existing file relative to the directory this
// start runs in opens that file, as in other browsers: it becomes an
// absolute path here, because the running instance that may open it has
// another directory, and opens as a typed path does. Anything else (an
// address, a host name with no such file, an absolute path) goes on as it
// was given.
std::string CommandLineAddress(const std::string& arg) {
  if (arg.front() == '/' || arg.find("://") != std::string::npos) return arg;
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(arg, ec);
  if (ec || !std::filesystem::is_regular_file(path, ec)) return arg;
  return path.lexically_normal().string();
}

// The lock that makes one instance per store: a file beside the store.
std::string InstanceLockFile() {
  std::string store = platform::StoreFile();
  return store.substr(0, store.rfind('/') + 1) + "instance.lock";
}

}  // namespace

CMorlentApp* CMorlentApp::instance_ = nullptr;

CMorlentApp::CMorlentApp(FrameFactory make_frame, std::function<void()> start_ahead)
    : make_frame_(std::move(make_frame)), start_ahead_(std::move(start_ahead)) {
  instance_ = this;
}

CMorlentApp::~CMorlentApp() {
  frame_.reset();
  single_.reset();
  if (instance_ == this) instance_ = nullptr;
}

void CMorlentApp::AdoptFonts() {
  if (fonts_) fonts_->Adopt();
  fonts_.reset();
}

void CMorlentApp::OpenStore() {
  if (platform::HasStore()) return;  // a test installed its own
  platform::Registry::OpenReport report;
  auto store = platform::Registry::Open(platform::StoreFile(), &report, settings::SeedDefaults);
  if (!store) {
    // No store can be had at its place: run on one in memory, so the program
    // still works, and say that nothing will be kept.
    platform::MessageBox(
        nullptr,
        platform::Compose(_("无法打开设置文件 %1。\n本次运行的设置和分组不会被保存。"),
                          {platform::StoreFile()}),
        "",
        platform::mb::kOk | platform::mb::kIconExclamation);
    store = platform::Registry::Open(":memory:", nullptr, settings::SeedDefaults);
  } else if (!report.moved_aside.empty()) {
    platform::MessageBox(
        nullptr, platform::Compose(_("设置文件已损坏，已将其移至\n%1\n并新建了一个设置文件。"),
                                   {report.moved_aside}),
        "", platform::mb::kOk | platform::mb::kIconExclamation);
  }
  platform::InstallStore(std::move(store));
}

int CMorlentApp::CheckForRunningInstance(const std::vector<std::string>& args) {
  single_checked_ = true;
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // An empty argument is no address, as the framework's parser gives none;
  // options (the toolkit's own, such as --display) are none either: no
  // address starts with "-".
  addresses_.clear();
  for (const std::string& arg : args) {
    // Nor is an argument of blanks only.
    if (arg.find_first_not_of(" \t\r\n") == std::string::npos || arg[0] == '-') continue;
    addresses_.push_back(CommandLineAddress(arg));
  }
  command_line_address_ = addresses_.empty() ? std::string() : addresses_.front();

  single_ = std::make_unique<platform::SingleInstance>(InstanceLockFile(), platform::RuntimeDir());
  switch (single_->Acquire()) {
    case platform::SingleInstance::Status::Secondary:
      if (!HandOver()) return 1;
      break;
    case platform::SingleInstance::Status::Refused:
      // A lock that cannot be used is told once the window can show it;
      // this start runs on its own.
      single_error_ = single_->error();
      single_.reset();
      break;
    case platform::SingleInstance::Status::Primary:
      break;
  }
  return -1;
}

int CMorlentApp::InitInstance(const std::vector<std::string>& args) {
  if (!single_checked_) {
    int code = CheckForRunningInstance(args);
    if (code >= 0) return code;
  }
  // The application directory: the current directory, then a slash.
  std::error_code ec;
  app_dir_ = std::filesystem::current_path(ec).string();
  if (app_dir_.empty() || app_dir_.back() != '/') app_dir_ += '/';
  CBrowserTabCtrl::SetCommandLineAddress(command_line_address_);

  if (!gdk_display_get_default()) {
    // Which display was tried, as other toolkit programs say it.
    const char* name = gdk_get_display_arg_name();
    if (!name) name = std::getenv("DISPLAY");
    std::fprintf(stderr, "vextramo: cannot open the display %s\n", name && *name ? name : "(none set)");
    return 1;
  }
  OpenStore();
  if (!single_error_.empty()) {
    platform::MessageBox(nullptr, platform::Compose(_("单实例锁不可用：%1"), {single_error_}), "",
                         platform::mb::kOk | platform::mb::kIconExclamation);
  }
  frame_ = make_frame_();
  if (!frame_) return 1;
  frame_->signal_closed().connect([] { gtk_main_quit(); });
  // A logout, a shutdown or `kill` ends the program as closing its window
  // does, without asking, so that the next start does not take the run for
  // one that ended badly. A dialog still open is cancelled; a loop of its
  // that goes on past that is cut short once the session is written.
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    g_unix_signal_add(
        sig,
        [](gpointer) -> gboolean {
          CMorlentApp* app = instance_;
          if (!app || app->ending_ || !app->frame_) return G_SOURCE_CONTINUE;
          app->ending_ = true;
          for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
            if (auto* dialog = dynamic_cast<Gtk::Dialog*>(window); dialog && dialog->get_visible()) {
              dialog->response(Gtk::RESPONSE_DELETE_EVENT);
            }
          }
          app->frame_->EndAtOnce();
          g_timeout_add_seconds(5, [](gpointer) -> gboolean { _exit(0); }, nullptr);
          return G_SOURCE_CONTINUE;
        },
        nullptr);
  }
  // An engine held back while the window was built is made once the window
  // is mapped and has drawn itself: the pages load right after.
  if (platform::EngineModule::held()) {
    frame_->signal_map_event().connect(
        [this](GdkEventAny*) {
          Glib::signal_idle().connect_once([this] {
            platform::EngineModule::Release();
            // What the window put off is done while the page loads.
            if (frame_) {
              Glib::signal_idle().connect_once(sigc::mem_fun(*frame_, &CFrameWnd::FinishStart),
                                               Glib::PRIORITY_LOW);
            }
          });
          return false;
        },
        false);
    // The engine's libraries load while the window realizes and draws.
    platform::EngineModule::LoadAhead();
  }
  frame_->show();
  // The window exists: from now on later starts are answered.
  if (single_ && !single_->Listen([this](const auto& addresses) { OnHandOff(addresses, true); })) {
    platform::MessageBox(frame_.get(), platform::Compose(_("无法接收以后启动时交来的地址：%1"), {single_->error()}), "",
                         platform::mb::kOk | platform::mb::kIconExclamation);
  }
  // The first address is the start tab's; the others follow it in order.
  if (addresses_.size() > 1) {
    OnHandOff(std::vector<std::string>(addresses_.begin() + 1, addresses_.end()), false);
  }
  return -1;
}

namespace {

// Tells the user why a later start's addresses did not reach the running
// instance: in a message box when the toolkit can open the display.
void ReportHandOffFailure(platform::SingleInstance::SendResult result) {
  using SendResult = platform::SingleInstance::SendResult;
  std::string text;
  switch (result) {
    case SendResult::TimedOut:
      text = _("正在运行的 Vextramo 没有响应，地址没有打开。");
      break;
    case SendResult::Unreachable:
      text = _("Vextramo 已在运行，但无法接收地址。");
      break;
    case SendResult::TooLarge:
      text = _("地址太长，无法交给正在运行的 Vextramo。");
      break;
    default:
      return;
  }
  if (gtk_init_check(nullptr, nullptr)) {
    // The box is made of the toolkit's C++ objects, which need their types
    // registered, as the first instance has them.
    Gtk::Main::init_gtkmm_internals();
    platform::MessageBox(nullptr, text, "", platform::mb::kOk | platform::mb::kIconExclamation);
  } else {
    std::fprintf(stderr, "vextramo: %s\n", text.c_str());
  }
}

}  // namespace

bool CMorlentApp::HandOver() {
  using platform::SingleInstance;
  while (true) {
    SingleInstance::SendResult result = single_->Send(addresses_, kHandOffTimeoutMs);
    if (result != SingleInstance::SendResult::NoInstance) {
      ReportHandOffFailure(result);
      return false;
    }
    // The running instance ended before it answered: this start takes its
    // place, with its own addresses.
    switch (single_->Acquire()) {
      case SingleInstance::Status::Primary:
        return true;
      case SingleInstance::Status::Refused:
        single_error_ = single_->error();
        single_.reset();
        return true;
      case SingleInstance::Status::Secondary:
        break;  // another start took its place first: hand over to that one
    }
  }
}

void CMorlentApp::OnHandOff(const std::vector<std::string>& addresses, bool flash) {
  if (!frame_) return;
  // Each address goes through the hand-off value, which the window takes
  // and empties, as one second start's address always has.
  for (const std::string& address : addresses) {
    if (address.find_first_not_of(" \t\r\n") == std::string::npos) continue;
    CSingleInstance::WriteHandOffAddress(address);
    frame_->OnHandOff();
  }
  if (flash) frame_->FlashOnce();
}

int CMorlentApp::Run(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Texts are shown in the user's language from the first message on.
  platform::StartTranslations();
  // A later start ends here, without paying for the toolkit or the store.
  int code = CheckForRunningInstance(args);
  if (code >= 0) return code;
  platform::EngineModule::Prepare();
  gtk_init_check(&argc, &argv);
  Gtk::Main::init_gtkmm_internals();
  fonts_ = platform::FontWarmUp::ForDefaultScreen();
  // Not before: the toolkit changes the environment while it starts (it
  // takes its start-up notice out), and the loaders these threads run read it.
  if (start_ahead_) start_ahead_();
  // The icon the desktop entry names, from the icon theme once installed.
  gtk_window_set_default_icon_name("vextramo");
  code = InitInstance(args);
  if (code >= 0) return code;
  gtk_main();
  return 0;
}
