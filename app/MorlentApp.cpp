#include "app/MorlentApp.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "app/SingleInstance.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "settings/SettingsStore.h"
#include "tabs/BrowserTabCtrl.h"

namespace {

// How long a later start waits for the running instance to answer; it may
// still be building its window.
constexpr int kHandOffTimeoutMs = 5000;

constexpr const char* kUsage =
    "Usage: vextramo [ADDRESS]\n"
    "Opens ADDRESS in a new tab; when Vextramo already runs, the running\n"
    "window opens it and this start ends.\n";

}  // namespace

CMorlentApp* CMorlentApp::instance_ = nullptr;

CMorlentApp::CMorlentApp(FrameFactory make_frame) : make_frame_(std::move(make_frame)) {
  instance_ = this;
}

CMorlentApp::~CMorlentApp() {
  frame_.reset();
  single_.reset();
  if (instance_ == this) instance_ = nullptr;
}

void CMorlentApp::OpenStore() {
  if (platform::HasStore()) return;  // a test installed its own
  platform::Registry::OpenReport report;
  auto store = platform::Registry::Open(platform::StoreFile(), &report, settings::SeedDefaults);
  if (!store) {
    // No store can be had at its place: run on one in memory, so the program
    // still works, and say that nothing will be kept.
    platform::MessageBox(nullptr,
                         "无法打开设置文件 " + platform::StoreFile() +
                             "。\n本次运行的设置和分组不会被保存。",
                         "", platform::mb::kOk | platform::mb::kIconExclamation);
    store = platform::Registry::Open(":memory:", nullptr, settings::SeedDefaults);
  } else if (!report.moved_aside.empty()) {
    platform::MessageBox(nullptr,
                         "设置文件已损坏，已将其移至\n" + report.moved_aside +
                             "\n并新建了一个设置文件。",
                         "", platform::mb::kOk | platform::mb::kIconExclamation);
  }
  platform::InstallStore(std::move(store));
}

int CMorlentApp::InitInstance(const std::vector<std::string>& args) {
  // The application directory: the current directory, then a slash.
  std::error_code ec;
  app_dir_ = std::filesystem::current_path(ec).string();
  if (app_dir_.empty() || app_dir_.back() != '/') app_dir_ += '/';

  if (!args.empty()) {
    if (args[0] == "--help" || args[0] == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    command_line_address_ = args[0];
  }
  CBrowserTabCtrl::SetCommandLineAddress(command_line_address_);

  OpenStore();

  single_ = std::make_unique<platform::SingleInstance>(platform::RuntimeDir());
  switch (single_->Acquire()) {
    case platform::SingleInstance::Status::Secondary:
      if (!HandOver()) return 1;
      break;
    case platform::SingleInstance::Status::Refused:
      // Another user's folder is never used; this start runs on its own.
      platform::MessageBox(nullptr, "单实例文件夹不可用：" + single_->error(), "",
                           platform::mb::kOk | platform::mb::kIconExclamation);
      single_.reset();
      break;
    case platform::SingleInstance::Status::Primary:
      break;
  }

  if (!gdk_display_get_default()) {
    std::fputs("vextramo: cannot open the display\n", stderr);
    return 1;
  }
  frame_ = make_frame_();
  if (!frame_) return 1;
  frame_->signal_closed().connect([] { gtk_main_quit(); });
  frame_->show();
  // The window exists: from now on later starts are answered.
  if (single_) single_->Listen([this](auto request) { OnRequest(request); });
  return -1;
}

bool CMorlentApp::HandOver() {
  using platform::SingleInstance;
  while (true) {
    // One later start at a time writes, requests and sees the value emptied.
    SingleInstance::HandOffLock lock(*single_);
    SingleInstance::SendResult result = SingleInstance::SendResult::Answered;
    if (!command_line_address_.empty()) {
      CSingleInstance::WriteHandOffAddress(command_line_address_);
      result = single_->Send(SingleInstance::Request::OpenHandOff, kHandOffTimeoutMs);
    }
    if (result != SingleInstance::SendResult::NoInstance) {
      single_->Send(SingleInstance::Request::Flash, kHandOffTimeoutMs);
      return false;
    }
    // The running instance ended before it answered: this start takes its
    // place, with its own address as the first tab's.
    switch (single_->Acquire()) {
      case SingleInstance::Status::Primary:
        CSingleInstance::WriteHandOffAddress("");
        return true;
      case SingleInstance::Status::Refused:
        return false;
      case SingleInstance::Status::Secondary:
        break;  // another start took its place first: hand over to that one
    }
  }
}

void CMorlentApp::OnRequest(platform::SingleInstance::Request request) {
  if (!frame_) return;
  if (request == platform::SingleInstance::Request::OpenHandOff) {
    frame_->OnHandOff();
  } else {
    frame_->FlashOnce();
  }
}

int CMorlentApp::Run(int argc, char** argv) {
  gtk_init_check(&argc, &argv);
  Gtk::Main::init_gtkmm_internals();
  // The icon the desktop entry names, from the icon theme once installed.
  gtk_window_set_default_icon_name("vextramo");
  std::vector<std::string> args(argv + 1, argv + argc);
  int code = InitInstance(args);
  if (code >= 0) return code;
  gtk_main();
  return 0;
}
