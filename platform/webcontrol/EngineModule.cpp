#include "platform/webcontrol/EngineModule.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/I18n.h"
#include "platform/MessageBox.h"
#include "platform/webcontrol/EngineApi.h"
#include "platform/webcontrol/HeldControl.h"
#include "platform/webcontrol/SandboxProbe.h"

#ifndef VEXTRAMO_ENGINE_FILE
#define VEXTRAMO_ENGINE_FILE "vextramo-engine.so"
#endif

#if defined(__SANITIZE_ADDRESS__)
#define VX_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VX_SANITIZED 1
#endif
#endif

namespace platform {
namespace {

// The module's libraries look their symbols up among themselves first: most
// of the engine's references are to its own libraries, and searching every
// library of the program before them made the loading take twice as long.
// The module shares nothing with the program that it also defines itself
// but code and type names. The address sanitizer cannot have it.
#ifdef VX_SANITIZED
constexpr int kLoadFlags = RTLD_NOW | RTLD_LOCAL;
#else
constexpr int kLoadFlags = RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND;
#endif

struct State {
  bool held = false;
  bool tried = false;  // the module was looked for
  const EngineApi* api = nullptr;
  std::vector<HeldControl*> waiting;  // in the order they were made
  std::vector<std::pair<std::string, std::function<void(GdkPixbuf*)>>> icons;
};

State& TheState() {
  static State state;
  return state;
}

// The module's libraries being loaded ahead, on a thread of their own; one
// still loading when the program ends is waited for.
std::jthread& TheAhead() {
  static std::jthread ahead;
  return ahead;
}

void WaitForAhead() {
  if (TheAhead().joinable()) TheAhead().join();
}

// Loads the module once; null when it cannot be had, which is told once.
const EngineApi* Load() {
  State& state = TheState();
  if (state.tried) return state.api;
  state.tried = true;
  // Loaded ahead, the module is only found again here; a failure is met
  // again, and told.
  WaitForAhead();
  std::string path = EngineModule::ModulePath();
  void* module = dlopen(path.c_str(), kLoadFlags);
  std::string failure;
  if (!module) {
    const char* error = dlerror();
    failure = error ? error : path;
  } else if (auto entry = reinterpret_cast<const EngineApi* (*)()>(
                 dlsym(module, VEXTRAMO_ENGINE_API_SYMBOL))) {
    state.api = entry();
  } else {
    failure = path + ": no " VEXTRAMO_ENGINE_API_SYMBOL;
  }
  if (!state.api) {
    std::fprintf(stderr, "vextramo: cannot load the web engine: %s\n", failure.c_str());
    platform::MessageBox(nullptr, platform::Compose(_("无法载入网页引擎，网页不能显示。\n%1"), {failure}),
                         "", platform::mb::kOk | platform::mb::kIconExclamation);
  }
  return state.api;
}

}  // namespace

std::string EngineModule::ModulePath() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    std::filesystem::path beside = exe.parent_path() / VEXTRAMO_ENGINE_FILE;
    if (std::filesystem::exists(beside, ec)) return beside.string();
    std::filesystem::path installed =
        exe.parent_path().parent_path() / "lib" / "vextramo" / VEXTRAMO_ENGINE_FILE;
    if (std::filesystem::exists(installed, ec)) return installed.string();
  }
  return VEXTRAMO_ENGINE_FILE;
}

void EngineModule::Hold() { TheState().held = true; }

void EngineModule::Prepare() {
  if (TheState().held) StartSandboxProbe();
}

bool EngineModule::held() { return TheState().held; }

void EngineModule::LoadAhead() {
  State& state = TheState();
  std::jthread& ahead = TheAhead();
  if (!state.held || state.tried || ahead.joinable()) return;
  // The handle is not kept: the module stays loaded for the run, and Load
  // opens it again for its own.
  ahead = std::jthread([path = ModulePath()] { dlopen(path.c_str(), kLoadFlags); });
}

void EngineModule::Release() {
  State& state = TheState();
  if (!state.held) return;
  state.held = false;
  const EngineApi* api = Load();
  if (!api) return;
  api->start();
  // A stand-in may be closed while an earlier one loads: take them one by one.
  while (!state.waiting.empty()) {
    HeldControl* control = state.waiting.front();
    state.waiting.erase(state.waiting.begin());
    control->Attach(api->make_control());
  }
  auto icons = std::move(state.icons);
  state.icons.clear();
  for (auto& [page, done] : icons) api->look_up_icon(page, std::move(done));
}

std::unique_ptr<WebControl> EngineModule::MakeControl() {
  State& state = TheState();
  if (!state.held) {
    if (const EngineApi* api = Load()) return api->make_control();
  }
  return std::make_unique<HeldControl>();
}

void EngineModule::LookUpIcon(const std::string& page, std::function<void(GdkPixbuf*)> done) {
  State& state = TheState();
  if (state.held) {
    state.icons.emplace_back(page, std::move(done));
  } else if (const EngineApi* api = Load()) {
    api->look_up_icon(page, std::move(done));
  }
}

void EngineModule::ShowDownloads() {
  if (TheState().held) Release();
  if (const EngineApi* api = Load()) api->show_downloads();
}

void EngineModule::Enlist(HeldControl* control) {
  State& state = TheState();
  // Only a control made while the engine is held waits for it; one made
  // because the module could not be loaded stays empty.
  if (state.held) state.waiting.push_back(control);
}

void EngineModule::Delist(HeldControl* control) {
  auto& waiting = TheState().waiting;
  waiting.erase(std::remove(waiting.begin(), waiting.end(), control), waiting.end());
}

}  // namespace platform
