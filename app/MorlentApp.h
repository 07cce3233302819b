// The application object: starts the program, makes sure one instance runs,
// hands the address of a later start to the running instance, and shows the
// main window maximized.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/FrameWnd.h"
#include "platform/SingleInstance.h"

class CMorlentApp {
 public:
  using FrameFactory = std::function<std::unique_ptr<CFrameWnd>()>;

  explicit CMorlentApp(FrameFactory make_frame);
  ~CMorlentApp();

  // The one application object of the process, or null.
  static CMorlentApp* Get() { return instance_; }

  // Starts the program with its arguments (without the program name).
  // Returns -1 when the main window is up and the main loop should run;
  // otherwise the exit code to end with (1 for a later start).
  int InitInstance(const std::vector<std::string>& args);
  // InitInstance, then the main loop until the window closes.
  int Run(int argc, char** argv);

  // The current directory at start, with a slash appended.
  const std::string& app_dir() const { return app_dir_; }
  // The address given on the command line, or "".
  const std::string& command_line_address() const { return command_line_address_; }
  CFrameWnd* main_window() const { return frame_.get(); }

 private:
  void OpenStore();
  // A later start: hands the address over. Returns true when the running
  // instance has gone meanwhile and this process became it.
  bool HandOver();
  void OnRequest(platform::SingleInstance::Request request);

  static CMorlentApp* instance_;
  FrameFactory make_frame_;
  std::string app_dir_;
  std::string command_line_address_;
  std::unique_ptr<platform::SingleInstance> single_;
  std::unique_ptr<CFrameWnd> frame_;
};
