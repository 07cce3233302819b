// The web engine as the program has it: a module loaded at run time (see
// EngineApi.h), so that the window shows before the engine's libraries are
// linked. While the engine is held nothing of it is loaded: the controls
// made meanwhile are stand-ins that keep what they are asked to load, and
// Release loads the module, makes the engine, and gives each stand-in its
// engine control, which carries the request out.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/webcontrol/WebControl.h"

namespace platform {

class HeldControl;

class EngineModule {
 public:
  // Holds the engine back until Release.
  static void Hold();
  static bool held();
  // Once this start is the one that shows a window: starts the sandbox test,
  // so that it has run by the time Release makes the engine. A later start
  // that hands its addresses over never runs it.
  static void Prepare();
  // Starts loading the module's libraries on a thread of their own (about
  // 50 ms), so that Release finds them loaded. For while the window shows:
  // the window's thread must then not load libraries or start threads,
  // which would wait for it.
  static void LoadAhead();
  // Loads the module (once), makes the engine and hands the stand-ins their
  // controls, in the order they were made. A failure to load is told once.
  static void Release();

  // The program's control factory: a stand-in while the engine is held, an
  // engine control afterwards.
  static std::unique_ptr<WebControl> MakeControl();
  // The site icon the engine keeps for `page`, later, through `done`;
  // asked once the engine is made when it is held now.
  static void LookUpIcon(const std::string& page, std::function<void(GdkPixbuf*)> done);
  // The engine's downloads window; the engine is made now when it is held.
  static void ShowDownloads();

  // The module's file: beside the program (a build), else in the lib
  // folder beside its bin folder (an installation).
  static std::string ModulePath();

 private:
  friend class HeldControl;
  static void Enlist(HeldControl* control);
  static void Delist(HeldControl* control);
};

}  // namespace platform
