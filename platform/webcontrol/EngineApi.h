// What the program reaches of the web engine module: the engine (WebKitGTK
// and everything it links) is loaded at run time, once the window is on the
// screen, so that a start does not wait for its libraries to be linked
// before the window shows. The module defines vextramo_engine_api().
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/webcontrol/WebControl.h"

namespace platform {

struct EngineApi {
  // Makes the web engine (the web context and its website data).
  void (*start)();
  // A new control on the engine.
  std::unique_ptr<WebControl> (*make_control)();
  // The site icon the engine keeps for a page; see WebEngine::LookUpIcon.
  void (*look_up_icon)(const std::string& page, std::function<void(GdkPixbuf*)> done);
  // Shows the downloads window.
  void (*show_downloads)();
};

}  // namespace platform

// The name the program looks the table up by.
#define VEXTRAMO_ENGINE_API_SYMBOL "vextramo_engine_api"
extern "C" const platform::EngineApi* vextramo_engine_api();
